import { existsSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { KEY_CATEGORIES } from "./keyMaps";
import { SOUND_PROFILES } from "./soundProfiles";

const library = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "sounds");

describe("SOUND_PROFILES", () => {
  it("lists the eleven built-in profiles in grid order", () => {
    expect(SOUND_PROFILES.map((p) => p.id)).toEqual([
      "sci-fi", "nadayoga", "templebell", "tabla", "veena", "bansuri",
      "shehnai", "harmonium", "sitardreams", "nature", "bird",
    ]);
    expect(SOUND_PROFILES[8]).toMatchObject({ name: "Sitar Dreams", description: "Relaxing sitar music for meditation" });
  });

  it("maps every category, in canonical order, to a file the library holds", () => {
    for (const profile of SOUND_PROFILES) {
      expect(Object.keys(profile.sounds)).toEqual([...KEY_CATEGORIES]);
      for (const [category, path] of Object.entries(profile.sounds)) {
        expect(path).toBe(`/sounds/${profile.id}/${category}.wav`);
        expect(existsSync(join(library, profile.id, `${category}.wav`)), path).toBe(true);
      }
      for (const mouse of ["mouse-click", "mouse-scroll"])
        expect(existsSync(join(library, profile.id, `${mouse}.wav`)), `${profile.id}/${mouse}`).toBe(true);
    }
  });
});
