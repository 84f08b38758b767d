// "Start with Desktop" in the whole program: the switch writes and removes the user's XDG
// autostart entry, shows what the file says each time the panel opens, and when the
// autostart folder cannot be used it says why and stays off. The tests run as root, so the
// broken folder is a file standing where the folder should be, which stops root too.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";
import { appWindow, startApp, startDesktop, testBinary } from "./harness.mjs";
import { LONG, clickElement, openTab, pageCondition } from "./program-support/session.mjs";

const run = promisify(execFile);

let desktop, app, main, folder, entry;
before(async () => {
  desktop = await startDesktop({ width: 1600, height: 1000 });
  app = await startApp(desktop);
  main = await appWindow(desktop, app, "main", LONG);
  await app.waitForRendererReady(LONG);
  folder = join(app.home, ".config", "autostart");
  entry = join(folder, "sonitap.desktop");
});
after(async () => {
  await app?.stop();
  await desktop?.stop();
});

// The switch's state and the message under it, once the panel shows the switch; the switch
// is marked so that a real click can find it.
const SWITCH = '[data-probe="start-with-desktop"]';
const shown = (condition) =>
  pageCondition(
    app,
    "main",
    `(() => {
      const label = [...document.querySelectorAll(".ctl-label")].find((el) => el.textContent === "Start with Desktop");
      const row = label?.closest(".ctl-row");
      const button = row?.querySelector('[role="switch"]');
      if (!button) return null;
      button.setAttribute("data-probe", "start-with-desktop");
      const state = { on: button.getAttribute("aria-checked") === "true", message: row.querySelector('.ctl-problem')?.textContent ?? null };
      return (${condition})(state) ? state : null;
    })()`,
  );

// Leaves the panel and opens it again, so it reads the state anew.
async function reopenSettings() {
  await openTab(desktop, app, main, "visualizer");
  await openTab(desktop, app, main, "settings");
}

test("the switch writes a valid autostart entry for this program and removes it", async () => {
  await openTab(desktop, app, main, "settings");
  await shown("(s) => !s.on && s.message === null");
  assert.equal(existsSync(entry), false);

  await clickElement(desktop, app, main, SWITCH);
  await shown("(s) => s.on");
  const text = readFileSync(entry, "utf8");
  assert.match(text, new RegExp(`^Exec=${testBinary().replace(/[.*+?^${}()|[\]\\]/g, "\\$&")} --hidden$`, "m"));
  assert.ok(text.split("\n").includes(`TryExec=${testBinary()}`), text);
  assert.match(text, /^Icon=app\.sonitap\.Sonitap$/m);
  const validated = await run("desktop-file-validate", [entry]).then(() => "", (error) => error.stdout + error.stderr);
  assert.equal(validated, "");

  await clickElement(desktop, app, main, SWITCH);
  await shown("(s) => !s.on && s.message === null");
  assert.equal(existsSync(entry), false);
});

test("opening the panel shows what the file says now", async () => {
  mkdirSync(folder, { recursive: true });
  writeFileSync(entry, "[Desktop Entry]\nType=Application\nName=Sonitap\nExec=sonitap\n");
  await reopenSettings();
  await shown("(s) => s.on");

  writeFileSync(entry, "[Desktop Entry]\nType=Application\nName=Sonitap\nExec=sonitap\nHidden=true\n");
  await reopenSettings();
  await shown("(s) => !s.on");
  rmSync(entry);
});

test("a file where the autostart folder should be: a clear message, and the switch stays off", async () => {
  rmSync(folder, { recursive: true, force: true });
  writeFileSync(folder, "not a folder");
  await reopenSettings();
  const opened = await shown("(s) => !s.on && s.message !== null");
  assert.match(opened.message, /autostart/);

  await clickElement(desktop, app, main, SWITCH);
  const refused = await shown('(s) => !s.on && /^Could not turn on Start with Desktop: /.test(s.message ?? "")');
  assert.match(refused.message, /is a file, not a folder/);
  assert.ok(statSync(folder).isFile(), "the file in the way is left as it was");
  assert.equal(readFileSync(folder, "utf8"), "not a folder");
  rmSync(folder);
});
