import type { KeyCategory } from "./keyMaps";
import { soundEngine } from "./SoundEngine";
import { SOUND_PROFILES } from "./soundProfiles";

/**
 * Loads a built-in profile's samples into the sound engine: the eleven key
 * categories plus the click (left and right) and the scroll (both directions).
 * All fifteen loads start at once; each slot is replaced as its sample is
 * decoded, so nothing is cleared first and a failed file keeps the previous
 * profile's sample. An unknown id loads nothing.
 */
export async function loadProfileSounds(profileId: string): Promise<void> {
  const profile = SOUND_PROFILES.find((p) => p.id === profileId);
  if (!profile) return;
  await soundEngine.init();

  const click = `/sounds/${profile.id}/mouse-click.wav`;
  const scroll = `/sounds/${profile.id}/mouse-scroll.wav`;
  const loads: Promise<void>[] = [];
  for (const [category, path] of Object.entries(profile.sounds))
    loads.push(soundEngine.loadSound(category as KeyCategory, path, 0));
  loads.push(
    soundEngine.loadMouseSound("left", click, 0),
    soundEngine.loadMouseSound("right", click, 0),
    soundEngine.loadMouseSound("scroll-up", scroll, 0),
    soundEngine.loadMouseSound("scroll-down", scroll, 0),
  );
  await Promise.allSettled(loads);
  console.log("[useBrimtone] Sounds loaded for profile:", profileId);
}
