/**
 * The session sonitap-core.exe plays at start (src/windows/default_session.txt): every
 * message the page sends the host's audio facility when it opens with the default
 * settings, loads the default profile and hands over its key sound table, recorded at the
 * stand-in host, the page's own address standing for the shell's so the sounds load by
 * their paths. The
 * reverb's impulse response (random noise, silent at the default settings) is left out:
 * its upload would be most of the file and differ on every run. The program has no page,
 * so it replays this. The file is committed;
 * `UPDATE_FIXTURES=1` writes it anew, otherwise it must match what the page makes now.
 */
import { readFileSync, writeFileSync } from "node:fs";
import { resolve } from "node:path";
import { expect, it, vi } from "vitest";
import { FakeNativeHost } from "../testing/FakeNativeHost";
import { DEFAULT_AUDIO_SETTINGS } from "../audio/settings/audioSettings";
import { SOUND_PROFILES } from "../audio/keySounds/soundProfiles";
import { WHEEL_THROTTLE_MS } from "./hostPlayback";

const { host } = vi.hoisted(() => ({ host: { current: null as FakeNativeHost | null } }));
// The page inside the desktop shell (its address is the shell's), whose audio channel
// reaches the stand-in host.
vi.mock("../audio/native/protocol", async (original) => ({
  ...(await original<typeof import("../audio/native/protocol")>()),
  findNativeChannel: () => host.current,
}));
vi.mock("../shell/desktopAPI", async (original) => ({
  ...(await original<typeof import("../shell/desktopAPI")>()),
  isDesktopShell: () => true,
  SHELL_PROTOCOL: location.protocol,
}));

// Tests run from ui/ (npm test).
const SESSION = resolve(process.cwd(), "../src/windows/default_session.txt");
const HEADER = [
  "# The key-sound session sonitap-core.exe plays at start: the default profile, as the page",
  "# sets it up at the host's audio facility. Written by ui/input/coreSession.test.ts",
  "# (UPDATE_FIXTURES=1), without the reverb's impulse response (silent at the default",
  "# settings); messages are separated by empty lines.",
];

it("the core's default session is what the page sends for the default profile", async () => {
  const fake = new FakeNativeHost();
  fake.playsInput = true;
  const profile = SOUND_PROFILES.find((p) => p.id === DEFAULT_AUDIO_SETTINGS.activeProfile)!;
  for (const path of Object.values(profile.sounds)) fake.files[path] = path;
  for (const file of ["mouse-click.wav", "mouse-scroll.wav"]) fake.files[`/sounds/${profile.id}/${file}`] = file;
  host.current = fake;
  vi.spyOn(console, "log").mockImplementation(() => {});
  const { soundEngine } = await import("../audio/engine/SoundEngine");
  const { loadProfileSounds } = await import("../audio/engine/loadProfileSounds");
  const { hostKeySounds } = await import("./hostPlayback");
  soundEngine.updateSettings({ ...DEFAULT_AUDIO_SETTINGS });
  await loadProfileSounds(profile.id);
  hostKeySounds.publish(true);
  await vi.waitFor(() => expect(fake.keySoundTable).not.toBeNull());

  // Without the impulse response's upload and the line that hands it to the convolver.
  const uploads = new Set<string>();
  const messages = fake.received
    .filter((m) => m !== "time")
    .map((m) =>
      m
        .split("\n")
        .filter((line) => {
          const [verb, id, buffer] = line.split(" ");
          if (verb === "upload") uploads.add(id);
          return verb !== "upload" && !(verb === "buffer" && uploads.has(buffer));
        })
        .join("\n"),
    )
    .filter((m) => m !== "");
  const text = `${HEADER.join("\n")}\n\n${messages.join("\n\n")}\n`;
  if (process.env.UPDATE_FIXTURES) writeFileSync(SESSION, text);
  expect(text).toBe(readFileSync(SESSION, "utf8"));
  expect(WHEEL_THROTTLE_MS).toBeGreaterThan(0);
});
