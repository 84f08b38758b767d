import { describe, expect, it } from "vitest";
import { render } from "@testing-library/react";
import { BrokenPackCard } from "./BrokenPackCard";
import { UserPackCard } from "./UserPackCard";
import { parseBrokenPacks, parsePacks } from "../../audio/packs/userPacks";

// The host sends every outside name made safe and cut to a sane length; a card shows that
// text in one clipped line and whole on hover, never the raw folder name.
const longName = `${"Mechanical Blue Switches ".repeat(2)}…`;

describe("pack card names", () => {
  it.each([
    [
      "a pack",
      () => {
        const [pack] = parsePacks([
          { id: "pack:blue", folder: "blue", name: longName, format: "key-names", kind: "multi", author: "Someone", press: [], release: [], keys: {}, mouse: {}, problems: [] },
        ]);
        return <UserPackCard pack={pack} selected={false} onChoose={() => {}} />;
      },
    ],
    [
      "a greyed pack named by a folder with hidden characters",
      () => {
        const [pack] = parseBrokenPacks([{ folder: "bad\u202Ename\u0007", name: longName, error: "config.json is missing" }]);
        return <BrokenPackCard pack={pack} />;
      },
    ],
  ])("%s shows the host's name, whole on hover", (_what, card) => {
    const { container } = render(card());
    const name = container.querySelector(".profile-name");
    expect(name?.textContent).toBe(longName);
    expect(name?.getAttribute("title")).toBe(longName);
    expect(container.textContent).not.toContain("\u202E");
  });
});
