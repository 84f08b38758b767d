import { DEFAULT_AUDIO_SETTINGS } from "../settings/audioSettings";
import type { KeyCategory } from "../keySounds/keyMaps";
import { packKeySounds } from "../keySounds/packKeySounds";
import { soundEngine } from "./SoundEngine";
import { SOUND_PROFILES } from "../keySounds/soundProfiles";
import { packFileUrl, packFiles, type UserPack } from "../packs/userPacks";

// Loads started later win: a slow pack that finishes after the user chose another profile
// must not take the keys back.
let latestLoad = 0;

function loadMouseSounds(profileId: string): Promise<void>[] {
  const click = `/sounds/${profileId}/mouse-click.wav`;
  const scroll = `/sounds/${profileId}/mouse-scroll.wav`;
  return [
    soundEngine.loadMouseSound("left", click, 0),
    soundEngine.loadMouseSound("right", click, 0),
    soundEngine.loadMouseSound("scroll-up", scroll, 0),
    soundEngine.loadMouseSound("scroll-down", scroll, 0),
  ];
}

function loadCategorySounds(profileId: string): Promise<void>[] {
  const profile = SOUND_PROFILES.find((p) => p.id === profileId);
  if (!profile) return [];
  return Object.entries(profile.sounds).map(([category, path]) =>
    soundEngine.loadSound(category as KeyCategory, path, 0),
  );
}

/**
 * Loads a user pack: every file it names, decoded once, then its choices for presses,
 * releases and the mouse. The default profile's click and scroll (and, for a pack of
 * mouse sounds only, its key samples) play what the pack leaves out. A file that fails
 * to decode leaves its keys to stand-ins.
 */
async function loadPackSounds(pack: UserPack, load: number): Promise<void> {
  const buffers = new Map<string, AudioBuffer>();
  const fallback = DEFAULT_AUDIO_SETTINGS.activeProfile;
  const mouseOnly = Object.keys(pack.keys).length === 0 && pack.press.length === 0;
  await Promise.allSettled([
    ...packFiles(pack).map(async (file) => {
      try {
        buffers.set(file, await soundEngine.decodeUrl(packFileUrl(pack.folder, file)));
      } catch (error) {
        console.warn(`[SoundEngine] Failed to load ${file} of pack ${pack.name}:`, error);
      }
    }),
    ...loadMouseSounds(fallback),
    ...(mouseOnly ? loadCategorySounds(fallback) : []),
  ]);
  if (load !== latestLoad) return;
  soundEngine.setKeySounds(packKeySounds(pack, buffers));
  console.log("[useBrimtone] Sounds loaded for pack:", pack.id);
}

/**
 * Loads a profile's samples into the sound engine. A built-in profile: the eleven key
 * categories plus the click (left and right) and the scroll (both directions), all at
 * once; each slot is replaced as its sample is decoded, so nothing is cleared first and a
 * failed file keeps the previous profile's sample. A user pack (`pack` given): see
 * loadPackSounds. An unknown id loads nothing.
 */
export async function loadProfileSounds(profileId: string, pack?: UserPack): Promise<void> {
  const load = ++latestLoad;
  if (pack) {
    await soundEngine.init();
    return loadPackSounds(pack, load);
  }
  const profile = SOUND_PROFILES.find((p) => p.id === profileId);
  if (!profile) return;
  await soundEngine.init();
  soundEngine.setKeySounds(null);

  await Promise.allSettled([...loadCategorySounds(profile.id), ...loadMouseSounds(profile.id)]);
  console.log("[useBrimtone] Sounds loaded for profile:", profileId);
}
