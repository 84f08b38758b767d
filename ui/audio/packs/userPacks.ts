/**
 * The user's sound packs as the host lists them, in one shape whatever the pack's format:
 * every sound is a list of variants (one picked per press), each a whole pack file or a
 * slice of one (milliseconds), keyed by web key code.
 */
import { isPlainObject } from "../../storage/storedRecord";
import { MOUSE_SOUND_KINDS, type MouseSoundKind } from "../keySounds/mouseSounds";

/** A part of a pack file: the whole file, or `duration` ms from `start`. */
export interface PackClip {
  file: string;
  start?: number;
  duration?: number;
}

/** A sound's variants, one picked per press; empty: silence. */
export type PackSound = readonly PackClip[];

/**
 * What the pack gives one key. An absent `press` is the pack's `press` (or, when that is
 * empty, a stand-in key of the same category); an absent `release` the pack's `release`.
 */
export interface PackKey {
  press?: PackSound;
  release?: PackSound;
}

/** What the host's listing says of a pack: what its card shows, not its sounds. */
export interface PackSummary {
  /** Stored in `activeProfile`: "pack:" + folder. */
  id: string;
  folder: string;
  name: string;
  format: "scan-codes" | "key-names";
  kind: "single" | "multi";
  author: string | null;
  tags: readonly string[];
  /** A picture in the pack, shown on its card. */
  icon: string | null;
  /** The pack's own gain (its recommended volume), on top of the volume setting. */
  gain: number;
  /** The pack's own spread of the playback rate, as a fraction; 0 for none. */
  randomPitch: number;
  /** Defines of keys the program does not know. */
  ignoredKeys: number;
  /** What is missing or bad in the pack ("release/ENTER.mp3 is missing"), the first few; the rest plays. */
  problems: readonly string[];
}

/** A listed pack: its keys and mouse sounds counted, and the host's revision of it. */
export interface ListedPack extends PackSummary {
  keyCount: number;
  mouseSounds: readonly MouseSoundKind[];
  /** How many problems there are, of which `problems` holds the first. */
  problemCount: number;
  /** Changes whenever the host checked the pack again: its sounds are then loaded again. */
  revision: number;
}

/** A pack with its sounds, as the host gives one pack on request. */
export interface UserPack extends PackSummary {
  /** For keys without a press of their own; empty: stand-ins. */
  press: PackSound;
  /** For keys without a release of their own; empty: silent releases. */
  release: PackSound;
  keys: Readonly<Record<string, PackKey>>;
  /** The mouse sounds the pack gives; the others keep the default clicks. */
  mouse: Readonly<Partial<Record<MouseSoundKind, PackSound>>>;
  /** A button's own release sound, played when it goes up; absent: silent. */
  mouseRelease: Readonly<Partial<Record<MouseSoundKind, PackSound>>>;
}

/** A folder in the packs folder that cannot be played, and why. */
export interface BrokenPack {
  id: string;
  folder: string;
  name: string;
  error: string;
}

export const USER_PACK_PREFIX = "pack:";

export const isUserPackId = (id: string): boolean => id.startsWith(USER_PACK_PREFIX);

/** Where the host serves a file of an installed pack. */
export function packFileUrl(folder: string, file: string): string {
  const path = file.split("/").map(encodeURIComponent).join("/");
  return `/packs/${encodeURIComponent(folder)}/${path}`;
}

const isText = (value: unknown): value is string => typeof value === "string" && value !== "";
const isMillis = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value) && value >= 0;
const numberOr = (value: unknown, fallback: number): number => (isMillis(value) ? value : fallback);

function parseClip(value: unknown): PackClip | undefined {
  if (!isPlainObject(value) || !isText(value.file)) return undefined;
  if (isMillis(value.start) && isMillis(value.duration) && value.duration > 0)
    return { file: value.file, start: value.start, duration: value.duration };
  return { file: value.file };
}

/** A sound in a host answer; undefined when it is not a list. */
function parseSound(value: unknown): PackSound | undefined {
  if (!Array.isArray(value)) return undefined;
  return value.map(parseClip).filter((clip): clip is PackClip => clip !== undefined);
}

function parseKeys(value: Record<string, unknown>): Record<string, PackKey> {
  const keys: Record<string, PackKey> = {};
  for (const [code, entry] of Object.entries(value)) {
    if (!isPlainObject(entry)) continue;
    const press = parseSound(entry.press);
    const release = parseSound(entry.release);
    keys[code] = { ...(press && { press }), ...(release && { release }) };
  }
  return keys;
}

function parseMouse(value: unknown): Partial<Record<MouseSoundKind, PackSound>> {
  const mouse: Partial<Record<MouseSoundKind, PackSound>> = {};
  if (!isPlainObject(value)) return mouse;
  for (const kind of MOUSE_SOUND_KINDS) {
    const sound = parseSound(value[kind]);
    if (sound) mouse[kind] = sound;
  }
  return mouse;
}

const texts = (value: unknown): string[] => (Array.isArray(value) ? value.filter(isText) : []);

function parseSummary(item: Record<string, unknown>): PackSummary | undefined {
  if (!isText(item.folder) || !isText(item.name) || (item.kind !== "single" && item.kind !== "multi")) return undefined;
  return {
    id: USER_PACK_PREFIX + item.folder,
    folder: item.folder,
    name: item.name,
    format: item.format === "key-names" ? "key-names" : "scan-codes",
    kind: item.kind,
    author: isText(item.author) ? item.author : null,
    tags: texts(item.tags),
    icon: isText(item.icon) ? item.icon : null,
    gain: numberOr(item.gain, 1),
    randomPitch: numberOr(item.randomPitch, 0),
    ignoredKeys: numberOr(item.ignoredKeys, 0),
    problems: texts(item.problems),
  };
}

/** The playable packs in the host's listing; broken and malformed entries are left out. */
export function parsePacks(value: unknown): ListedPack[] {
  if (!Array.isArray(value)) return [];
  const packs: ListedPack[] = [];
  for (const item of value) {
    if (!isPlainObject(item) || "error" in item) continue;
    const summary = parseSummary(item);
    if (!summary) continue;
    const mouseSounds = Array.isArray(item.mouseSounds)
      ? MOUSE_SOUND_KINDS.filter((kind) => (item.mouseSounds as unknown[]).includes(kind))
      : [];
    packs.push({
      ...summary,
      keyCount: numberOr(item.keyCount, 0),
      mouseSounds,
      problemCount: Math.max(numberOr(item.problemCount, 0), summary.problems.length),
      revision: numberOr(item.revision, 0),
    });
  }
  return packs;
}

/** One pack with its sounds, as the host answers "get_pack"; undefined when malformed. */
export function parsePack(item: unknown): UserPack | undefined {
  if (!isPlainObject(item) || !isPlainObject(item.keys)) return undefined;
  const summary = parseSummary(item);
  if (!summary) return undefined;
  return {
    ...summary,
    press: parseSound(item.press) ?? [],
    release: parseSound(item.release) ?? [],
    keys: parseKeys(item.keys),
    mouse: parseMouse(item.mouse),
    mouseRelease: parseMouse(item.mouseRelease),
  };
}

/** The broken packs in a host answer: folders the host could not load, with the reason. */
export function parseBrokenPacks(value: unknown): BrokenPack[] {
  if (!Array.isArray(value)) return [];
  return value
    .filter((item): item is Record<string, unknown> => isPlainObject(item) && isText(item.folder) && isText(item.error))
    .map((item) => ({
      id: USER_PACK_PREFIX + String(item.folder),
      folder: String(item.folder),
      name: isText(item.name) ? item.name : String(item.folder),
      error: String(item.error),
    }));
}

/** Every sound of a pack. */
export function packSounds(pack: UserPack): PackSound[] {
  const sounds: PackSound[] = [pack.press, pack.release];
  for (const key of Object.values(pack.keys)) {
    if (key.press) sounds.push(key.press);
    if (key.release) sounds.push(key.release);
  }
  for (const sound of [...Object.values(pack.mouse), ...Object.values(pack.mouseRelease)]) if (sound) sounds.push(sound);
  return sounds;
}

/** Every file a pack plays, each once. */
export function packFiles(pack: UserPack): string[] {
  const files = new Set<string>();
  for (const sound of packSounds(pack)) for (const clip of sound) files.add(clip.file);
  return [...files];
}

