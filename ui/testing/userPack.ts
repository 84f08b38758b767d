import type { UserPack } from "../audio/packs/userPacks";

/** A user pack as parsePack gives it, with `fields` laid over an empty one. */
export function userPack(folder: string, fields: Partial<UserPack> = {}): UserPack {
  return {
    id: `pack:${folder}`,
    folder,
    name: folder,
    format: "scan-codes",
    kind: "single",
    author: null,
    tags: [],
    icon: null,
    gain: 1,
    randomPitch: 0,
    press: [],
    release: [],
    keys: {},
    mouse: {},
    mouseRelease: {},
    ignoredKeys: 0,
    problems: [],
    ...fields,
  };
}
