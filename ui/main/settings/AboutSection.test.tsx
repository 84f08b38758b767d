import { describe, expect, it } from "vitest";
import { render, screen, within } from "@testing-library/react";
import { AboutSection, licenseName, PROGRAM_LICENSE } from "./AboutSection";
import { SettingsPanel } from "./SettingsPanel";

describe("about section", () => {
  it("shows the version, the program's licence and every embedded work with its licence", () => {
    render(<SettingsPanel />);
    expect(screen.getByRole("heading", { name: "ABOUT" })).toBeTruthy();
    expect(screen.getByText(`v${__SONITAP_VERSION__}`)).toBeTruthy();
    expect(screen.getByText(PROGRAM_LICENSE)).toBeTruthy();
    const items = within(screen.getByRole("list", { name: "Credits" })).getAllByRole("listitem");
    expect(items).toHaveLength(__SONITAP_CREDITS__.length);
    const react = items.find((item) => item.textContent?.startsWith("React"));
    expect(react?.textContent).toBe("ReactMITMeta Platforms, Inc. and affiliates");
  });

  it("joins several holders on one line and names licences as users know them", () => {
    render(<AboutSection credits={[{ work: "Icons", holders: ["2026 A", "2013 B"], license: "ISC and Expat" }]} />);
    expect(screen.getByRole("listitem").textContent).toBe("IconsISC and MIT2026 A · 2013 B");
    expect(licenseName("OFL-1.1")).toBe("OFL 1.1");
  });
});
