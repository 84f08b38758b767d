import { describe, expect, it, vi } from "vitest";
import { render, screen } from "@testing-library/react";
import { PageRoot, pageKindFromSearch } from "./PageRoot";

vi.mock("../main/MainInterface", () => ({ MainInterface: () => <div data-testid="main-interface" /> }));
vi.mock("../overlay/OverlayPage", () => ({ OverlayPage: () => <div data-testid="overlay-page" /> }));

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
