// Sonitap as a desktop citizen: the command line answers at once and starts nothing; the
// mute switch follows the global shortcut typed in another program, a later start with
// --toggle-mute, the status-area icon's menu (read over D-Bus from a stand-in status area)
// and the automatic mutes (a full-screen xterm, a program on the user's list); while muted
// nothing reaches the sink.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { appWindow, findWindows, isMapped, productBinary, startApp, startDesktop, testBinary, waitFor, xdotool } from "./harness.mjs";
import { recordMonitor } from "./program-support/monitor.mjs";
import { LONG, focusWindow, pageCondition, startProgramBesideOther, stopAll } from "./program-support/session.mjs";
import { clickStatusMenu, readStatusMenu, startStatusArea } from "./program-support/status_area.mjs";

const SCREEN = { width: 1600, height: 1000 };
const OTHER = { x: 1420, y: 40, width: 160, height: 200 };
const SOUND_WITHIN_MS = 10_000;
const SILENT_MS = 1_500;

let desktop, statusArea, app, main, other, monitor, xterm;
before(async () => {
  desktop = await startDesktop({ audio: true, ...SCREEN });
  statusArea = await startStatusArea(desktop);
  monitor = await recordMonitor(desktop);
  ({ app, main, other } = await startProgramBesideOther(desktop, OTHER, { soundsLoaded: true }));
});
after(() => stopAll(xterm, other, app, monitor, statusArea, desktop));

const status = () => app.evaluate("main", `document.querySelector(".title-status")?.textContent`);
const showsStatus = (text) =>
  pageCondition(app, "main", `document.querySelector(".title-status")?.textContent === ${JSON.stringify(text)}`);

/** Whether `action` makes the sink sound within `withinMs`, starting from a quiet sink. */
async function sounds(action, withinMs = SOUND_WITHIN_MS) {
  await monitor.waitForQuiet();
  const mark = monitor.position();
  await action();
  return (await monitor.waitForSound(mark, { withinMs })) >= 0;
}

const typeA = () => xdotool(desktop, "key", "a");

/** Runs the program's binary once with `args`; resolves to { code, stdout, stderr, ms }. */
async function runOnce(binary, args, env = {}) {
  const started = Date.now();
  const result = await desktop.run(binary, args, { env: { ...desktop.env, ...env }, timeoutMs: LONG });
  return { ...result, ms: Date.now() - started };
}

test("the command line prints help, version or an error at once and starts nothing", async () => {
  const windowsBefore = (await findWindows(desktop, { name: ".*" })).length;
  const help = await runOnce(productBinary(), ["--help"]);
  assert.equal(help.code, 0);
  assert.match(help.stdout, /^Usage: sonitap \[OPTION\]/);
  for (const option of ["--hidden", "--mute", "--unmute", "--toggle-mute", "-h, --help", "-v, --version"])
    assert.ok(help.stdout.includes(option), option);
  assert.equal((await runOnce(productBinary(), ["-h"])).stdout, help.stdout);

  for (const flag of ["--version", "-v"]) {
    const version = await runOnce(productBinary(), [flag]);
    assert.equal(version.code, 0);
    assert.match(version.stdout, /^sonitap \d+\.\d+\.\d+\n$/);
  }

  const wrong = await runOnce(productBinary(), ["--bogus"]);
  assert.equal(wrong.code, 2);
  assert.equal(wrong.stdout, "");
  assert.equal(wrong.stderr.split("\n")[0], "sonitap: unknown option '--bogus'");
  assert.ok(wrong.stderr.includes(help.stdout), "the usage follows the error");

  // No instance under this key: the mute request starts nothing and says so.
  const alone = await runOnce(testBinary(), ["--toggle-mute"], { SONITAP_TEST_INSTANCE_KEY: `nobody-${process.pid}` });
  assert.equal(alone.code, 1);
  assert.match(alone.stderr, /Sonitap is not running/);
  assert.equal((await findWindows(desktop, { name: ".*" })).length, windowsBefore, "no window was opened");
  assert.equal(await status(), "ONLINE");
});

test("Ctrl+Alt+M typed in another program mutes with a cue, nothing reaches the sink, and again unmutes", async () => {
  await focusWindow(desktop, other.id);
  assert.ok(await sounds(typeA), "typing sounds before the shortcut");
  assert.ok(await sounds(() => xdotool(desktop, "key", "ctrl+alt+m")), "the mute cue sounds");
  await showsStatus("MUTED");
  assert.equal(await sounds(typeA, SILENT_MS), false, "a key typed while muted reached the sink");
  assert.equal(await sounds(() => xdotool(desktop, "click", "1"), SILENT_MS), false, "a click while muted sounded");

  assert.ok(await sounds(() => xdotool(desktop, "key", "ctrl+alt+m")), "the unmute cue sounds");
  await showsStatus("ONLINE");
  assert.ok(await sounds(typeA), "typing sounds again");
  assert.equal(Number(await xdotool(desktop, "getactivewindow")), other.id, "the shortcut kept the focus where it was");
});

test("a later start with --toggle-mute or --unmute switches the running program without showing it", async () => {
  await focusWindow(desktop, other.id);
  const key = { SONITAP_TEST_INSTANCE_KEY: `${desktop.number}-${process.pid}` };
  const toggled = await runOnce(testBinary(), ["--toggle-mute"], key);
  assert.equal(toggled.code, 0, toggled.stderr);
  await showsStatus("MUTED");
  assert.equal(await sounds(typeA, SILENT_MS), false);
  assert.equal((await runOnce(testBinary(), ["--unmute"], key)).code, 0);
  await showsStatus("ONLINE");
  assert.equal(Number(await xdotool(desktop, "getactivewindow")), other.id, "the main window did not take the focus");
});

test("the status-area icon's menu offers sound, profiles, the window, Start with Desktop and Quit", async () => {
  const [item] = await waitFor(() => statusArea.items(), LONG);
  const menu = () => readStatusMenu(desktop, item);
  const entry = async (label) => (await menu()).find((e) => e.label === label);
  await waitFor(async () => (await entry("Tabla"))?.toggleType === "radio", LONG);
  const labels = (await menu()).filter((e) => e.type !== "separator").map((e) => e.label);
  for (const label of ["Sound", "Sound Profile", "NadaYoga", "Tabla", "Show Window", "Start with Desktop", "Quit"])
    assert.ok(labels.includes(label), `${label} in ${labels}`);
  assert.equal((await entry("NadaYoga")).toggleState, 1, "the active profile is marked");
  assert.equal((await entry("Sound")).toggleState, 1);

  await clickStatusMenu(desktop, item, await entry("Sound"));
  await showsStatus("MUTED");
  await waitFor(async () => (await entry("Sound")).toggleState === 0, LONG);
  await clickStatusMenu(desktop, item, await entry("Sound"));
  await showsStatus("ONLINE");

  await clickStatusMenu(desktop, item, await entry("Tabla"));
  await pageCondition(app, "main", `JSON.parse(localStorage.getItem("brimtone-settings") || "{}").activeProfile === "tabla"`);
  await waitFor(async () => (await entry("Tabla")).toggleState === 1 && (await entry("NadaYoga")).toggleState === 0, LONG);
  await clickStatusMenu(desktop, item, await entry("NadaYoga"));
  await pageCondition(app, "main", `JSON.parse(localStorage.getItem("brimtone-settings") || "{}").activeProfile === "nadayoga"`);
});

/** Clicks the SETTINGS switch named `name` in the page (opening the tab first). */
async function setSwitch(name, on) {
  await app.evaluate("main", `document.querySelector('[data-tab="settings"]').click()`);
  await pageCondition(
    app,
    "main",
    `(() => {
      const label = [...document.querySelectorAll(".ctl-label")].find((l) => l.textContent === ${JSON.stringify(name)});
      const button = label && document.querySelector('[aria-labelledby="' + label.id + '"][role="switch"]');
      if (!button) return false;
      if ((button.getAttribute("aria-checked") === "true") !== ${on}) button.click();
      return true;
    })()`,
  );
}

async function startXterm() {
  const child = spawn("xterm", ["-geometry", "60x10+40+40", "-e", "sleep 600"], { env: desktop.env, stdio: "ignore" });
  const exited = new Promise((resolve) => child.once("exit", resolve));
  const stop = async () => {
    if (child.exitCode === null && child.signalCode === null) child.kill("SIGTERM");
    await exited;
  };
  const [id] = await waitFor(() => findWindows(desktop, { className: "^XTerm$" }), LONG);
  return { id, stop };
}

test("a full-screen window with the focus mutes while the switch is on", async () => {
  await setSwitch("Mute in Full Screen", true);
  xterm = await startXterm();
  await focusWindow(desktop, xterm.id);
  await desktop.run("wmctrl", ["-i", "-r", String(xterm.id), "-b", "add,fullscreen"]);
  await showsStatus("AUTO-MUTED");
  assert.equal(await sounds(typeA, SILENT_MS), false, "a key typed in the full-screen window sounded");

  await desktop.run("wmctrl", ["-i", "-r", String(xterm.id), "-b", "remove,fullscreen"]);
  await showsStatus("ONLINE");
  assert.ok(await sounds(typeA), "typing sounds once the window is no longer full screen");
  await setSwitch("Mute in Full Screen", false);
});

test("a program chosen from the running windows mutes while it has the focus", async () => {
  await app.evaluate("main", `document.querySelector('[data-tab="settings"]').click()`);
  await pageCondition(
    app,
    "main",
    `(() => {
      const list = document.querySelector('select[aria-label="Program with a window open"]');
      if (!list) return false;
      document.querySelector('.auto-mute-apps-button[aria-label="Look for programs again"]').click();
      return [...list.options].some((o) => o.value === "XTerm");
    })()`,
  );
  await app.evaluate(
    "main",
    `(() => {
      const list = document.querySelector('select[aria-label="Program with a window open"]');
      const setter = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set;
      setter.call(list, "XTerm");
      list.dispatchEvent(new Event("change", { bubbles: true }));
    })()`,
  );
  await pageCondition(app, "main", `document.querySelector('select[aria-label="Program with a window open"]').value === "XTerm"`);
  await app.evaluate("main", `[...document.querySelectorAll(".auto-mute-apps-button")].find((b) => b.textContent === "ADD").click()`);
  await pageCondition(app, "main", `!!document.querySelector('[aria-label="Remove XTerm"]')`);

  await focusWindow(desktop, xterm.id);
  await showsStatus("AUTO-MUTED");
  assert.equal(await sounds(typeA, SILENT_MS), false, "a key typed in the listed program sounded");
  await focusWindow(desktop, other.id);
  await showsStatus("ONLINE");
  assert.ok(await sounds(typeA), "typing elsewhere sounds");
});

test("--hidden starts with the main window hidden, and a plain start shows it", async () => {
  const instanceKey = `hidden-${process.pid}`;
  const hidden = await startApp(desktop, { args: ["--hidden"], instanceKey });
  try {
    const window = await appWindow(desktop, hidden, "main", LONG);
    await hidden.waitForRendererReady(LONG);
    assert.equal(await isMapped(desktop, window), false, "the main window stayed hidden");
    const again = await runOnce(testBinary(), [], { SONITAP_TEST_INSTANCE_KEY: instanceKey });
    assert.equal(again.code, 0);
    await waitFor(() => isMapped(desktop, window), LONG);
  } finally {
    await hidden.stop();
  }
});
