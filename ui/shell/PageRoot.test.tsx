import { describe, expect, it } from "vitest";
import { render, screen } from "@testing-library/react";
import { PageRoot, pageKindFromSearch } from "./PageRoot";

describe("page choice", () => {
  it.each([
    ["", "main"],
    ["?overlay=mini-keyboard", "overlay"],
    ["?overlay=other", "main"],
    ["?overlay=", "main"],
    ["?x=1&overlay=mini-keyboard", "overlay"],
  ])("search %j shows the %s page", (search, kind) => {
    expect(pageKindFromSearch(search)).toBe(kind);
  });

  it("mounts the main interface without an overlay parameter", async () => {
    render(<PageRoot />);
    expect(await screen.findByTestId("main-interface")).toBeTruthy();
    expect(screen.queryByTestId("overlay-page")).toBeNull();
  });
});
