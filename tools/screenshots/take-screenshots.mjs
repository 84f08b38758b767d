// The README's screenshots, taken from the real program on a private desktop (Xvfb, openbox,
// xcompmgr for the floating keyboard's transparency, a PulseAudio null sink so the program
// plays through its own output): docs/main-window.png after some typing with three keys
// held, and docs/floating-keyboard.png beside the pointer over a terminal, two keys held.
//   SONITAP_BINARY=build/src/sonitap node tools/screenshots/take-screenshots.mjs [docs]
// (`make screenshots` builds the test build and runs it.)
import { spawn } from "node:child_process";
import { resolve } from "node:path";
import { appWindow, findWindows, isMapped, pixel, pointAt, startApp, startDesktop, waitFor, windowGeometry, xdotool } from "../../e2e/harness.mjs";

const OUT = resolve(process.argv[2] ?? "docs");
const LONG = 120_000;
const SCREEN = { width: 1600, height: 1000 };
const HELD = ["s", "o", "n"];
const FLOATING_HELD = ["g", "h"];
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

/** Runs `source` (an expression) in a page until it yields a truthy value. */
async function pageCondition(app, label, source) {
  return waitFor(() => app.evaluate(label, source, 20_000).catch(() => false), LONG, 250);
}

/** Types `text` with short, even gaps, as a person would. */
async function typeSlowly(desktop, text) {
  await xdotool(desktop, "type", "--delay", "120", text);
}

async function holdKeys(desktop, keys) {
  for (const key of keys) await xdotool(desktop, "keydown", key);
}

async function releaseKeys(desktop, keys) {
  for (const key of keys) await xdotool(desktop, "keyup", key);
}

/** A PNG of the screen's rectangle `box` (the root window, so composited pixels are seen). */
async function grab(desktop, box, file) {
  const geometry = `${box.width}x${box.height}+${box.x}+${box.y}`;
  const { code, stderr } = await desktop.run("import", ["-window", "root", "-crop", geometry, "+repage", file]);
  if (code !== 0) throw new Error(`import failed: ${stderr}`);
  console.log(`wrote ${file} (${box.width} × ${box.height})`);
}

const desktop = await startDesktop({ compositor: true, audio: true, ...SCREEN });
let app, terminal;
try {
  app = await startApp(desktop);
  const main = await appWindow(desktop, app, "main", LONG);
  await app.waitForRendererReady(LONG);
  await app.waitForLine(/Sounds loaded for profile: /, LONG);
  await xdotool(desktop, "windowmove", "--sync", main, 0, 0);
  await xdotool(desktop, "windowactivate", "--sync", main);

  // The main window: counters, the log and the last key after some typing; three keys held.
  await typeSlowly(desktop, "the quick brown fox jumps over the lazy dog ");
  await holdKeys(desktop, HELD);
  await sleep(1500);
  await grab(desktop, await windowGeometry(desktop, main), `${OUT}/main-window.png`);
  await releaseKeys(desktop, HELD);

  // The floating keyboard, switched on from VISUAL, beside the pointer over a terminal that
  // is being typed into.
  await app.evaluate("main", `document.querySelector('[data-tab="visual"]').click()`);
  await pageCondition(app, "main", `!!document.querySelector('.theme-grid')`);
  const floatingSwitch = `[...document.querySelectorAll(".ctl-label")].find((l) => l.textContent === "Floating Mini Keyboard")?.closest(".ctl-row")?.querySelector('[role="switch"]')`;
  await app.evaluate("main", `${floatingSwitch}.click()`);
  const overlay = await appWindow(desktop, app, "mini-keyboard-overlay", LONG);
  await waitFor(() => isMapped(desktop, overlay), LONG);
  // The terminal shows a few lines and echoes nothing, so held keys do not fill it.
  const lines = "Dear diary,\\n\\ntoday every key I pressed\\nanswered with a tabla stroke.\\n";
  terminal = spawn("xterm", ["-geometry", "64x18+940+120", "-fa", "DejaVu Sans Mono", "-fs", "11", "-bg", "#1b2030", "-fg", "#c9d1e4",
    "-b", "14", "-T", "notes", "-e", "sh", "-c", `stty -echo; printf '${lines}'; exec cat >/dev/null`], { env: desktop.env, stdio: "ignore" });
  const [terminalId] = await waitFor(() => findWindows(desktop, { name: "^notes$" }), LONG);
  await xdotool(desktop, "windowactivate", "--sync", terminalId);
  const pointer = { x: 1030, y: 215 };
  await pointAt(desktop, pointer.x, pointer.y);
  // The host moves the window beside the pointer (its panel below and right of it).
  await waitFor(async () => {
    const { x, y } = await windowGeometry(desktop, overlay);
    return Math.abs(x - pointer.x) < 100 && Math.abs(y - pointer.y) < 100;
  }, LONG);
  await pageCondition(app, "mini-keyboard-overlay", `!!document.querySelector('[data-testid="mini-keyboard"]')`);
  await typeSlowly(desktop, "the keyboard sang");
  await holdKeys(desktop, FLOATING_HELD);
  await pageCondition(app, "mini-keyboard-overlay", `document.querySelectorAll('.mini-key[data-held]').length === ${FLOATING_HELD.length}`);
  // On this desktop the composited window shows a change late (docs/performance.md): wait
  // until the screen shows the held key lit.
  const key = await pageCondition(app, "mini-keyboard-overlay", `(() => {
    const r = document.querySelector('.mini-key[data-held]')?.getBoundingClientRect();
    return r && { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };
  })()`);
  const origin = await windowGeometry(desktop, overlay);
  const brightness = async () => {
    const hex = await pixel(desktop, origin.x + key.x, origin.y + key.y);
    return [1, 3, 5].reduce((sum, i) => sum + parseInt(hex.slice(i, i + 2), 16), 0);
  };
  const unlit = await brightness();
  await waitFor(async () => (await brightness()) > unlit + 120, LONG, 200).catch(() => console.warn("the held key never showed lit"));
  await sleep(300);
  // From the terminal's text to a margin beyond the floating keyboard's window.
  const box = await windowGeometry(desktop, overlay);
  const text = await windowGeometry(desktop, terminalId);
  const margin = 24;
  const right = box.x + box.width + margin;
  const bottom = box.y + box.height + margin;
  await grab(desktop, { x: text.x, y: text.y, width: right - text.x, height: bottom - text.y }, `${OUT}/floating-keyboard.png`);
  await releaseKeys(desktop, FLOATING_HELD);
} finally {
  if (terminal && terminal.exitCode === null) terminal.kill("SIGTERM");
  await app?.stop();
  await desktop.stop();
}
