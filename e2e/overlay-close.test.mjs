// The floating mini keyboard in the desktop program: turning it on shows the overlay
// window, which the host moves beside the pointer and which lights keys typed elsewhere; with "Keep Floating
// Keyboard After Closing App" on, closing the main window leaves only the overlay running
// and starting the program again brings the main window back; with it off, closing ends
// the program.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { appWindow, isMapped, pointAt, startApp, startDesktop, waitFor, windowGeometry, xdotool } from "./harness.mjs";

const LONG = 120_000;

let desktop;
before(async () => {
  desktop = await startDesktop({ compositor: false, audio: false, width: 1600, height: 1000 });
});
after(async () => {
  await desktop?.stop();
});

/** Runs `source` (an expression) in a page until it yields a truthy value. */
async function pageCondition(app, label, source, timeoutMs = LONG) {
  let last;
  try {
    return await waitFor(async () => (last = await app.evaluate(label, source, 20_000).catch((e) => String(e))) === true || (typeof last === "object" && last), timeoutMs, 250);
  } catch {
    throw new Error(`page "${label}" never met: ${source}\nlast answer: ${JSON.stringify(last)}`);
  }
}

/**
 * Clicks, with the real pointer, the centre of the element that `locate` (an
 * expression) finds in the main page, until `done` (an expression) holds. A click
 * can be lost while the window manager is still settling focus, hence the retries.
 */
async function clickUntil(app, mainId, locate, done) {
  const deadline = Date.now() + LONG;
  for (;;) {
    const box = await pageCondition(
      app,
      "main",
      `(() => {
        const el = ${locate};
        if (!el) return null;
        el.scrollIntoView({ block: "center" });
        const r = el.getBoundingClientRect();
        return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };
      })()`,
    );
    const origin = await windowGeometry(desktop, mainId);
    await pointAt(desktop, origin.x + box.x, origin.y + box.y);
    await xdotool(desktop, "click", "1");
    try {
      return await pageCondition(app, "main", done, 10_000);
    } catch (error) {
      if (Date.now() > deadline) throw error;
    }
  }
}

const switchOf = (label) =>
  `[...document.querySelectorAll(".ctl-label")].find((l) => l.textContent === ${JSON.stringify(label)})?.closest(".ctl-row")?.querySelector('[role="switch"]')`;

const flipSwitch = (app, mainId, label, checked) =>
  clickUntil(app, mainId, switchOf(label), `${switchOf(label)}?.getAttribute("aria-checked") === "${checked}"`);

async function startWithFloatingKeyboard(t, { keepOnClose }) {
  const app = await startApp(desktop);
  t.after(() => app.stop());
  const main = await appWindow(desktop, app, "main", LONG);
  const overlay = await appWindow(desktop, app, "mini-keyboard-overlay", LONG);
  await waitFor(() => isMapped(desktop, main), LONG);
  assert.equal(await isMapped(desktop, overlay), false, "the overlay starts hidden");

  await clickUntil(app, main, `document.querySelector('[data-tab="visual"]')`, `!!document.querySelector('.theme-grid')`);
  await flipSwitch(app, main, "Floating Mini Keyboard", true);
  await waitFor(() => isMapped(desktop, overlay), LONG);
  if (keepOnClose) await flipSwitch(app, main, "Keep Floating Keyboard After Closing App", true);
  return { app, main, overlay };
}

// The overlay window: the keyboard's panel (139 × 60 nominal) with 56 px around it for its
// shadow, moved by the host so that the panel sits beside the pointer.
const OVERLAY = { width: 251, height: 172 };
const MARGIN = 56;

test("the shown overlay window follows the pointer and lights keys typed outside the program", async (t) => {
  const { app, overlay } = await startWithFloatingKeyboard(t, { keepOnClose: false });
  await pageCondition(app, "mini-keyboard-overlay", `!!document.querySelector('[data-testid="mini-keyboard"]')`);
  const panelAt = () =>
    app.evaluate(
      "mini-keyboard-overlay",
      `(() => { const k = document.querySelector('[data-testid="mini-keyboard"]'); return { left: k.offsetLeft, top: k.offsetTop }; })()`,
    );
  const follows = async ([x, y], panel) => {
    await xdotool(desktop, "mousemove", "--sync", x, y);
    const expected = { x: panel.left - MARGIN, y: panel.top - MARGIN, ...OVERLAY };
    try {
      await waitFor(async () => JSON.stringify(await windowGeometry(desktop, overlay)) === JSON.stringify(expected), 20_000, 50);
    } catch {
      assert.deepEqual(await windowGeometry(desktop, overlay), expected, `pointer at ${x},${y}`);
    }
  };

  // Open space: the panel below and right of the pointer.
  await follows([400, 300], { left: 424, top: 324 });
  // A quick sweep: only the last position counts.
  for (const x of [500, 600, 700]) await xdotool(desktop, "mousemove", x, 500);
  await follows([800, 500], { left: 824, top: 524 });

  // Focus away from the program: the key goes to the root window, as to another application.
  // Near the bottom-right corner the panel sits above and to the left of the pointer.
  await follows([1500, 950], { left: 1500 - 163, top: 950 - 84 });
  await xdotool(desktop, "keydown", "--window", "root", "k");
  await pageCondition(app, "mini-keyboard-overlay", `!!document.querySelector('.mini-key[data-code="KeyK"][data-held]')`);
  // The panel itself never moves inside its window.
  assert.deepEqual(await panelAt(), { left: MARGIN, top: MARGIN });
  await xdotool(desktop, "keyup", "--window", "root", "k");
  await pageCondition(app, "mini-keyboard-overlay", `!document.querySelector('.mini-key[data-held]')`);
});

test("closing with the floating keyboard kept leaves only the overlay; a second start brings the window back", async (t) => {
  const { app, main, overlay } = await startWithFloatingKeyboard(t, { keepOnClose: true });

  // A close request from the window manager, as the system's own close sends it.
  await desktop.run("wmctrl", ["-i", "-c", String(main)]);
  await waitFor(async () => !(await isMapped(desktop, main)), LONG);
  assert.equal(app.exited, null, "the program keeps running");
  assert.ok(await isMapped(desktop, overlay), "the overlay stays on screen");

  // Starting the program again hands over to the running one, which shows its window.
  const second = await startApp(desktop, { home: app.home });
  t.after(() => second.stop());
  assert.equal(await second.waitForExit(LONG), 0);
  await waitFor(() => isMapped(desktop, main), LONG);
  assert.equal(app.exited, null);
  assert.ok(await isMapped(desktop, overlay));

  // The page's own close button takes the same way out.
  const close = await pageCondition(
    app,
    "main",
    `(() => { const r = document.querySelector('button[aria-label="Close"]')?.getBoundingClientRect(); return r && { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) }; })()`,
  );
  await waitFor(async () => {
    const origin = await windowGeometry(desktop, main);
    await pointAt(desktop, origin.x + close.x, origin.y + close.y);
    await xdotool(desktop, "click", "1");
    return waitFor(async () => !(await isMapped(desktop, main)), 10_000).catch(() => false);
  }, LONG, 500);
  assert.equal(app.exited, null);
  assert.ok(await isMapped(desktop, overlay));
});

test("closing without the keep option ends the program", async (t) => {
  const { app, main } = await startWithFloatingKeyboard(t, { keepOnClose: false });
  await desktop.run("wmctrl", ["-i", "-c", String(main)]);
  assert.equal(await app.waitForExit(LONG), 0);
});
