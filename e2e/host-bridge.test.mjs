// The page bridge in the real program: command answers and errors, events between pages and
// host, late answers of message channels, and the embedded pages served to both windows.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { startApp, startDesktop, waitFor } from "./harness.mjs";

const LONG = 120_000;

// Every page records the events it receives.
const PROBE = `
window.__probe = [];
for (const name of ["probe-event", "global-capture-state"]) {
  window.__SONITAP__.listen(name, (payload) => window.__probe.push([name, payload]));
}
`;

let desktop, app;
before(async () => {
  desktop = await startDesktop();
  app = await startApp(desktop, { script: PROBE });
  await app.waitForRendererReady(LONG);
});
after(async () => {
  await app?.stop();
  await desktop?.stop();
});

const inMain = (source) => app.evaluate("main", source, LONG);
const outcome = (call) => `${call}.then((value) => ({ value: value ?? null }), (error) => ({ error: error.message }))`;
const invoke = (command, args) =>
  inMain(outcome(`window.__SONITAP__.invoke(${JSON.stringify(command)}${args === undefined ? "" : `, ${args}`})`));

test("commands answer JSON in key order, refusals name the argument and the command", async () => {
  const text = await inMain(`window.__SONITAP__.invoke("get_hook_state").then((state) => {
    const text = JSON.stringify(state);
    console.log("e2e hook state " + text);
    return text;
  })`);
  assert.match(text, /^\{"hookRunning":true,"nativeReady":(true|false),"eventsReceivedFromHook":\d+,"eventsSentToRenderer":\d+,"listener":"X11","waylandSession":false,"inputDevicesDenied":false\}$/);
  await app.waitForLine(/CONSOLE LOG e2e hook state \{"hookRunning"/, LONG);

  const cases = [
    ["window_close", undefined, ["keepMiniKeyboardOpen", "window_close"]],
    ["window_close", `{ keepMiniKeyboardOpen: "yes" }`, ["keepMiniKeyboardOpen", "window_close"]],
    ["set_global_capture", `{ enabled: 1 }`, ["enabled", "set_global_capture"]],
    ["set_mini_keyboard_overlay_visible", `{ visible: null }`, ["visible", "set_mini_keyboard_overlay_visible"]],
    ["show", `{}`, ["show"]],
    ["Get_hook_state", `{}`, ["Get_hook_state"]],
  ];
  for (const [command, args, parts] of cases) {
    const result = await invoke(command, args);
    assert.ok(result.error, `${command} ${args} must fail, got ${JSON.stringify(result)}`);
    for (const part of parts) assert.ok(result.error.includes(part), `"${result.error}" names ${part}`);
  }
  assert.equal(app.exited, null, "a refused window_close leaves the program running");
  assert.deepEqual(await invoke("set_keep_mini_keyboard_on_close", `{ enabled: false, extra: 1 }`), { value: null });
});

test("events reach every page, the sender included; set_global_capture reports to both pages", async () => {
  const received = (label) => app.evaluate(label, "window.__probe", LONG);
  const clear = () => Promise.all(["main", "mini-keyboard-overlay"].map((l) => app.evaluate(l, "window.__probe.length = 0", LONG)));
  await clear();

  const payload = { b: 1, a: [true, null, "x\u2028\"y"], nested: { z: 0, y: 1 } };
  assert.deepEqual(await inMain(outcome(`window.__SONITAP__.emit("probe-event", ${JSON.stringify(payload)})`)), {
    value: null,
  });
  await inMain(`window.__SONITAP__.emit("probe-event")`);
  await invoke("set_global_capture", `{ enabled: false }`);
  await invoke("set_global_capture", `{ enabled: true }`);
  const expected = [
    ["probe-event", payload],
    ["probe-event", null],
    ["global-capture-state", { running: false }],
    ["global-capture-state", { running: true }],
  ];
  for (const label of ["main", "mini-keyboard-overlay"]) {
    await waitFor(async () => (await received(label)).length >= expected.length, LONG);
    // The main page may answer a capture report with its own setting, which adds reports.
    const got = (await received(label)).slice(0, expected.length);
    assert.deepEqual(got, expected, label);
    assert.equal(JSON.stringify(got[0][1]), JSON.stringify(payload), "payload key order survives");
  }

  // After unlisten a handler hears nothing more; an event nobody listens to is harmless.
  await inMain(`window.__SONITAP__.listen("probe-once", () => console.log("e2e heard probe-once")).then((id) => {
    window.__SONITAP__.unlisten("probe-once", id);
    return window.__SONITAP__.emit("probe-once", 1);
  })`);
  await inMain(`window.__SONITAP__.emit("probe-event", "marker")`);
  await waitFor(async () => (await received("main")).some(([, p]) => p === "marker"), LONG);
  assert.ok(!app.lines.some((line) => line.includes("e2e heard probe-once")));
});

test("a message channel answers late from another thread, refuses, or rejects an unanswered message", async () => {
  const post = (message) =>
    inMain(outcome(`window.webkit.messageHandlers.sonitapTestEcho.postMessage(${JSON.stringify(message)})`));
  assert.deepEqual(await post(`{"n":1,"list":[1,2]}`), { value: { n: 1, list: [1, 2] } });
  assert.deepEqual(await post("refuse"), { error: "refused" });
  const ignored = await post("ignore");
  assert.ok(ignored.error, JSON.stringify(ignored));
});

test("both pages come from the embedded table with the path look-up and content types", async () => {
  const result = await inMain(`(async () => {
    const get = async (path) => {
      const response = await fetch(path);
      return { status: response.status, type: response.headers.get("content-type"), text: await response.text() };
    };
    const index = await get("/index.html");
    const overlay = await get("/index.html?overlay=mini-keyboard");
    const missingSound = await get("/sounds/no-such-profile/no-such.wav");
    const malformed = await get("/%zz%");
    const notFound = await get("/404");
    const notFoundPage = await get("/404.html");
    const notFoundFolder = await get("/404/index.html");
    const script = document.querySelector("script[src]");
    const scriptType = script ? (await get(script.getAttribute("src"))).type : "text/javascript (inline)";
    return {
      protocol: location.protocol,
      indexIsHtml: index.status === 200 && /^text\\/html/.test(index.type) && index.text.includes("<"),
      overlaySame: overlay.text === index.text,
      missingSoundIsIndex: missingSound.text === index.text,
      malformedIsIndex: malformed.text === index.text,
      notFoundSame: notFound.text === notFoundPage.text && notFoundFolder.text === notFoundPage.text,
      scriptType,
    };
  })()`);
  assert.deepEqual(result, {
    protocol: "sonitap:",
    indexIsHtml: true,
    overlaySame: true,
    missingSoundIsIndex: true,
    malformedIsIndex: true,
    notFoundSame: true,
    scriptType: result.scriptType,
  });
  assert.match(result.scriptType, /javascript/);

  // The windows never leave their own pages.
  await inMain(`(location.href = "http://127.0.0.1:9/elsewhere", null)`).catch(() => null);
  assert.equal(await inMain("location.protocol"), "sonitap:");
});
