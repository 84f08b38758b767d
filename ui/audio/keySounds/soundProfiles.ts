import { KEY_CATEGORIES, type KeyCategory } from "./keyMaps";

/** A built-in sound profile: one sample per key category, from its folder of the library. */
export interface SoundProfile {
  /** Stored in `activeProfile`; also the profile's folder under /sounds/. */
  id: string;
  name: string;
  description: string;
  /** One path per category, in the canonical category order. */
  sounds: Readonly<Record<KeyCategory, string>>;
}

function profile(id: string, name: string, description: string): SoundProfile {
  const sounds = {} as Record<KeyCategory, string>;
  for (const category of KEY_CATEGORIES) sounds[category] = `/sounds/${id}/${category}.wav`;
  return Object.freeze({ id, name, description, sounds: Object.freeze(sounds) });
}

/** The built-in profiles, in the order the profile grid shows them. */
export const SOUND_PROFILES: readonly SoundProfile[] = Object.freeze([
  profile("sci-fi", "Sci-Fi Terminal", "Futuristic cyberpunk interface sounds"),
  profile("nadayoga", "NadaYoga", "Relaxing Nada Yoga meditation sounds"),
  profile("templebell", "Temple Bell", "Relaxing morning temple bell sounds"),
  profile("tabla", "Tabla", "Relaxing tabla beats for meditation"),
  profile("veena", "Veena", "Relaxing veena music for meditation"),
  profile("bansuri", "Bansuri", "Relaxing bansuri flute music for meditation"),
  profile("shehnai", "Shehnai", "Relaxing shehnai flute music for meditation"),
  profile("harmonium", "Harmonium", "Relaxing harmonium music for meditation"),
  profile("sitardreams", "Sitar Dreams", "Relaxing sitar music for meditation"),
  profile("nature", "Nature", "Peaceful nature sounds"),
  profile("bird", "Bird", "Melodious bird chirps and calls"),
]);
