/**
 * The key sound table against the page's own player: for a built-in profile, a sliced
 * scan-code pack and a pack of per-key files with variants and releases, the page's engine
 * plays a run of presses, releases and clicks (over Web Audio, every random draw 0.75) and
 * the table the page would send is written beside what it played. The host's test
 * (tests/audio/key_table_roundtrip_test.cpp) parses the same file and must decide the same
 * sounds. The file is committed; `UPDATE_FIXTURES=1` writes it anew, otherwise it must
 * match what the page makes now.
 */
import { readFileSync, writeFileSync } from "node:fs";
import { resolve } from "node:path";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { DEFAULT_AUDIO_SETTINGS, type AudioSettings } from "../settings/audioSettings";
import { keySoundTableText } from "./hostKeySounds";
import { getKeyCategory, type KeyCategory } from "./keyMaps";
import type { MouseSoundKind } from "./mouseSounds";
import { packKeySounds } from "./packKeySounds";
import { SoundEngine } from "../engine/SoundEngine";
import type { UserPack } from "../packs/userPacks";
import {
  FakeAudioBuffer,
  FakeAudioContext,
  type FakeAudioNode,
  FakeBufferSourceNode,
  FakeGainNode,
  FakeOscillatorNode,
  FakeStereoPannerNode,
} from "../../testing/FakeAudioContext";
import { userPack } from "../../testing/userPack";

// Tests run from ui/ (npm test).
const FIXTURE = resolve(process.cwd(), "../tests/audio/fixtures/key_table_roundtrip.txt");
const RANDOM = 0.75;

type Step = `press ${string}` | `release ${string}` | `mouse ${MouseSoundKind}`;

interface Case {
  name: string;
  settings: Partial<AudioSettings>;
  /** Buffers by id: frames at 44.1 kHz. */
  buffers: Record<number, number>;
  /** A built-in profile's samples by category (ids), or a pack over files named by id. */
  categories?: Partial<Record<KeyCategory, number[]>>;
  pack?: UserPack;
  mouse?: Partial<Record<MouseSoundKind, number[]>>;
  steps: Step[];
}

const slice = (file: string, start: number, duration: number) => [{ file, start, duration }];

const CASES: Case[] = [
  {
    name: "built-in profile",
    settings: {},
    buffers: { 20: 4410, 21: 4410, 22: 6615, 23: 2205 },
    categories: { alpha: [20, 21], enter: [22] },
    mouse: { left: [23] },
    steps: ["press KeyA", "release KeyA", "press KeyA", "press Enter", "press Space", "mouse left", "mouse right", "mouse scroll-up"],
  },
  {
    name: "scan-code pack with slices",
    settings: { stereoSpread: false, randomPitch: false, pitch: 1.2 },
    buffers: { 30: 44100, 31: 22050 },
    pack: userPack("sliced", {
      gain: 0.7,
      randomPitch: 0.1,
      keys: {
        KeyA: { press: slice("30", 0, 100), release: slice("31", 0, 80) },
        KeyS: { press: slice("30", 100, 100), release: slice("31", 80, 80) },
        Enter: { press: slice("30", 800, 200) },
        Escape: { press: [] },
      },
    }),
    steps: ["press KeyA", "release KeyA", "press KeyS", "release KeyS", "press KeyK", "release KeyK", "press Enter", "release Enter", "press Escape", "mouse left"],
  },
  {
    name: "key-name pack with per-key files, variants and releases",
    settings: { randomPitchAmount: 0.03 },
    buffers: { 40: 8820, 41: 8820, 42: 8820, 43: 4410, 44: 8820, 45: 4410, 46: 2205 },
    pack: userPack("files", {
      format: "key-names",
      kind: "multi",
      press: [{ file: "40" }, { file: "41" }, { file: "42" }],
      release: [{ file: "43" }],
      keys: {
        Enter: { press: [{ file: "44" }], release: [{ file: "45" }] },
        Space: { release: [] },
      },
      mouse: { left: [{ file: "46", start: 10, duration: 30 }] },
    }),
    steps: [
      "press KeyQ", "release KeyQ", "press KeyQ", "release KeyQ", "press KeyW", "release KeyW", "press KeyQ",
      "press Enter", "release Enter", "press Space", "release Space", "mouse left", "mouse right",
    ],
  },
];

const TONE_FRAMES = 1323;

beforeEach(() => {
  vi.spyOn(console, "log").mockImplementation(() => {});
  vi.spyOn(console, "warn").mockImplementation(() => {});
  vi.spyOn(Math, "random").mockReturnValue(RANDOM);
});
afterEach(() => vi.restoreAllMocks());

/** What the page's player started for one step, in the fixture's words. */
function heard(ctx: FakeAudioContext, before: number, tones: Map<string, number>): string {
  const started = ctx.nodes.slice(before).find((n) => n instanceof FakeBufferSourceNode || n instanceof FakeOscillatorNode);
  if (!started) return "none";
  let node: FakeAudioNode = started;
  let gain = 1;
  let pan: number | null = null;
  // Down the chain to the master: a level (the pack's gain, or the click's envelope) and a panner.
  for (let next = node.connections[0]; next && ctx.nodes.indexOf(next) >= before; next = node.connections[0]) {
    if (next instanceof FakeStereoPannerNode) pan = next.pan.value;
    else if (next instanceof FakeGainNode && started instanceof FakeBufferSourceNode) gain = next.gain.value;
    node = next;
  }
  const p = pan === null ? "-" : String(pan);
  if (started instanceof FakeOscillatorNode) {
    // The fallback click: the host plays the same recipe rendered once, at its own level.
    return `${tones.get(`${started.type} ${started.frequency.value}`)} 0 - 1 1 ${p}`;
  }
  const source = started as FakeBufferSourceNode;
  const duration = source.duration === undefined ? "-" : String(source.duration);
  return `${source.buffer!.label} ${source.offset ?? 0} ${duration} ${gain} ${source.playbackRate.value} ${p}`;
}

async function runCase(c: Case): Promise<string[]> {
  const engine = new SoundEngine({ createContext: FakeAudioContext.factory, createFallbackContext: null });
  await engine.init();
  engine.updateSettings({ ...DEFAULT_AUDIO_SETTINGS, ...c.settings });
  const ctx = engine.ctx as unknown as FakeAudioContext;
  const buffers = new Map<number, AudioBuffer>();
  for (const [id, frames] of Object.entries(c.buffers)) {
    buffers.set(Number(id), new FakeAudioBuffer(1, frames, 44100, id) as unknown as AudioBuffer);
  }
  for (const [category, ids] of Object.entries(c.categories ?? {})) {
    engine.buffers.set(category as KeyCategory, ids.map((id) => buffers.get(id)!));
  }
  for (const [kind, ids] of Object.entries(c.mouse ?? {})) {
    engine.mouseBuffers.set(kind as MouseSoundKind, ids.map((id) => buffers.get(id)!));
  }
  if (c.pack) engine.setKeySounds(packKeySounds(c.pack, new Map([...buffers].map(([id, b]) => [String(id), b]))));

  const tones = new Map<string, number>();
  const table = keySoundTableText<AudioBuffer>({
    bus: 2,
    settings: engine.settings,
    wheelThrottleMs: 35,
    pack: engine.keySounds,
    keyBuffers: (category) => engine.buffers.get(category) ?? [],
    mouseBuffers: (kind) => engine.mouseBuffers.get(kind) ?? [],
    bufferId: (buffer) => Number((buffer as unknown as FakeAudioBuffer).label),
    tone: (type, frequency) => {
      const recipe = `${type} ${frequency}`;
      if (!tones.has(recipe)) tones.set(recipe, 900 + tones.size);
      return tones.get(recipe)!;
    },
  });

  const lines = [`case ${c.name}`];
  for (const [id, frames] of Object.entries(c.buffers)) lines.push(`buffer ${id} ${frames}`);
  for (const id of tones.values()) lines.push(`buffer ${id} ${TONE_FRAMES}`);
  lines.push("table", table, "end");
  for (const step of c.steps) {
    const [what, name] = step.split(" ");
    const before = ctx.nodes.length;
    if (what === "press") await engine.play(getKeyCategory(name)!, name);
    else if (what === "release") await engine.playRelease(name);
    else await engine.playMouse(name as MouseSoundKind);
    lines.push(`${step} -> ${heard(ctx, before, tones)}`);
  }
  return lines;
}

it("the table and what the page plays from the same choices agree with the committed fixture", async () => {
  const lines = [
    "# Written by ui/audio/keySounds/keySoundTableRoundTrip.test.ts (UPDATE_FIXTURES=1): per case the buffers",
    "# (id, frames), the key sound table, and what the page's player started for each step",
    "# (buffer offset duration gain rate pan, every random draw 0.75).",
  ];
  for (const c of CASES) lines.push(...(await runCase(c)));
  const text = `${lines.join("\n")}\n`;
  if (process.env.UPDATE_FIXTURES === "1") writeFileSync(FIXTURE, text);
  expect(readFileSync(FIXTURE, "utf8")).toBe(text);
});
