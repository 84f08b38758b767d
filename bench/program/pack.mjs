// A sound pack for the benchmarks, and choosing a profile as the panel would.

import { mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { LONG } from "./common.mjs";
import { RATE, monoWav } from "../../e2e/program-support/sound.mjs";

export const BENCH_PACK = "soak-pack";

/** A 16-bit mono WAV of short decaying clicks at the given pitches, back to back. */
function clicksWav(frequencies, ms) {
  return monoWav(frequencies.length, ms, (t, i, per) => 0.5 * Math.exp(-i / (per / 6)) * Math.sin((2 * Math.PI * frequencies[t] * i) / RATE));
}

/** A new home folder holding one "single" pack: a slice per letter the typers use. */
export function homeWithPack() {
  const home = mkdtempSync(join(tmpdir(), "sonitap-bench-home-"));
  const folder = join(home, ".local", "share", "sonitap", "packs", BENCH_PACK);
  mkdirSync(folder, { recursive: true });
  // Scan codes of a s d f j k l.
  const codes = [30, 31, 32, 33, 36, 37, 38];
  const slice = 80;
  writeFileSync(join(folder, "clicks.wav"), clicksWav(codes.map((_, i) => 500 + 150 * i), slice));
  const defines = Object.fromEntries(codes.map((code, i) => [code, [i * slice, slice]]));
  writeFileSync(join(folder, "config.json"), JSON.stringify({ id: BENCH_PACK, name: "Soak Pack", key_define_type: "single", sound: "clicks.wav", defines }));
  return home;
}

/** Chooses `profile` ("pack:<folder>" for a pack) through its card in the profiles panel. */
export async function chooseProfile(app, profile) {
  await app.evaluate(
    "main",
    `(async () => {
      document.querySelector('[data-tab="profiles"]')?.click();
      for (let i = 0; i < 100 && !document.querySelector('.profile-card[data-profile="${profile}"]'); i++) await new Promise((r) => setTimeout(r, 100));
      document.querySelector('.profile-card[data-profile="${profile}"]')?.click();
      document.querySelector('[data-tab="visualizer"]')?.click();
      return true;
    })()`,
    LONG,
  );
}
