/**
 * The user's sound packs as the host lists them: each key's sound is a slice of the
 * pack's one file ("single") or a file of its own ("multi"), keyed by web key code.
 */

/** A key's sound: a file of its own, or a slice (milliseconds) of the pack's `sound`. */
export type PackKeySound = { file: string } | { start: number; duration: number };

export interface UserPack {
  /** Stored in `activeProfile`: "pack:" + folder. */
  id: string;
  folder: string;
  name: string;
  kind: "single" | "multi";
  sound: string | null;
  soundup: string | null;
  /** null: the pack gives the key no sound. */
  keys: Readonly<Record<string, PackKeySound | null>>;
}

export const USER_PACK_PREFIX = "pack:";

export const isUserPackId = (id: string): boolean => id.startsWith(USER_PACK_PREFIX);

/** Where the host serves a file of an installed pack. */
export function packFileUrl(folder: string, file: string): string {
  const path = file.split("/").map(encodeURIComponent).join("/");
  return `/packs/${encodeURIComponent(folder)}/${path}`;
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  value !== null && typeof value === "object" && !Array.isArray(value);
const isText = (value: unknown): value is string => typeof value === "string" && value !== "";
const isMillis = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value) && value >= 0;

function parseKeySound(value: unknown): PackKeySound | null | undefined {
  if (value === null) return null;
  if (!isRecord(value)) return undefined;
  if (isText(value.file)) return { file: value.file };
  if (isMillis(value.start) && isMillis(value.duration)) return { start: value.start, duration: value.duration };
  return undefined;
}

/** The packs in a host answer; malformed entries are dropped. */
export function parsePacks(value: unknown): UserPack[] {
  if (!Array.isArray(value)) return [];
  const packs: UserPack[] = [];
  for (const item of value) {
    if (!isRecord(item) || !isText(item.folder) || !isText(item.name) || !isRecord(item.keys)) continue;
    if (item.kind !== "single" && item.kind !== "multi") continue;
    const keys: Record<string, PackKeySound | null> = {};
    for (const [code, sound] of Object.entries(item.keys)) {
      const parsed = parseKeySound(sound);
      if (parsed !== undefined) keys[code] = parsed;
    }
    packs.push({
      id: USER_PACK_PREFIX + item.folder,
      folder: item.folder,
      name: item.name,
      kind: item.kind,
      sound: isText(item.sound) ? item.sound : null,
      soundup: isText(item.soundup) ? item.soundup : null,
      keys,
    });
  }
  return packs;
}

/** Every file a pack plays, each once. */
export function packFiles(pack: UserPack): string[] {
  const files = new Set<string>();
  if (pack.sound) files.add(pack.sound);
  if (pack.soundup) files.add(pack.soundup);
  for (const sound of Object.values(pack.keys)) if (sound && "file" in sound) files.add(sound.file);
  return [...files];
}
