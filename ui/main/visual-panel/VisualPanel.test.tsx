import { beforeEach, describe, expect, it } from "vitest";
import { fireEvent, render, screen } from "@testing-library/react";
import { VisualPanel } from "./VisualPanel";
import { useVisualSettings } from "../../visual/useVisualSettings";
import { findTheme } from "../../visual/themes";
import { DEFAULT_CATEGORY_COLORS } from "../../visual/visualSettings";
import { useAudioSettings } from "../../audio/settings/useAudioSettings";

const visual = () => useVisualSettings.getState().visual;
const colorText = (name: string) => screen.getByRole("textbox", { name }) as HTMLInputElement;

describe("visual panel colour overrides", () => {
  beforeEach(() => {
    useVisualSettings.getState().resetVisual();
    useAudioSettings.getState().resetSettings();
  });

  it("changing the key base colour under Vana selects Custom and keeps the other vana colours", () => {
    render(<VisualPanel />);
    fireEvent.click(screen.getByRole("radio", { name: /vana/i }));
    const vana = findTheme("vana")!.preset;
    fireEvent.change(colorText("Key Base Color"), { target: { value: "#123456" } });
    expect(visual()).toMatchObject({
      theme: "custom",
      keyBaseColor: "#123456",
      keyBorderColor: vana.keyBorderColor,
      categoryColors: vana.categoryColors,
    });
    expect(screen.getByRole("radio", { name: /custom/i }).getAttribute("aria-checked")).toBe("true");
  });

  it("a category override replaces only its own entry, stored exactly as typed", () => {
    render(<VisualPanel />);
    fireEvent.change(colorText("Enter Keys"), { target: { value: "#12" } });
    expect(visual().theme).toBe("custom");
    expect(visual().categoryColors).toEqual({ ...DEFAULT_CATEGORY_COLORS, enter: "#12" });
    expect(colorText("Enter Keys").value).toBe("#12");
  });

  it("the picker writes the same field as the text", () => {
    render(<VisualPanel />);
    fireEvent.input(screen.getByLabelText("Alpha Keys picker"), { target: { value: "#ff8800" } });
    expect(visual().categoryColors.alpha).toBe("#ff8800");
    expect(colorText("Alpha Keys").value).toBe("#ff8800");
  });

  it("a missing palette entry shows empty and writing it adds the entry", () => {
    const { escape: _escape, punctuation: _punctuation, ...rest } = DEFAULT_CATEGORY_COLORS;
    useVisualSettings.getState().updateVisual({ categoryColors: rest });
    render(<VisualPanel />);
    expect(colorText("Punctuation Keys").value).toBe("");
    fireEvent.change(colorText("Punctuation Keys"), { target: { value: "#abcdef" } });
    expect(visual().categoryColors.punctuation).toBe("#abcdef");
  });

  it("shows Keep Floating Keyboard only while the mini keyboard is on", () => {
    render(<VisualPanel />);
    const keepName = "Keep Floating Keyboard After Closing App";
    expect(screen.queryByRole("switch", { name: keepName })).toBeNull();
    fireEvent.click(screen.getByRole("switch", { name: "Floating Mini Keyboard" }));
    fireEvent.click(screen.getByRole("switch", { name: keepName }));
    expect(useAudioSettings.getState().settings.keepMiniKeyboardOnClose).toBe(true);
    fireEvent.click(screen.getByRole("switch", { name: "Floating Mini Keyboard" }));
    expect(screen.queryByRole("switch", { name: keepName })).toBeNull();
    expect(useAudioSettings.getState().settings.keepMiniKeyboardOnClose).toBe(false);
  });
});
