// The real program's accessibility tree as a screen reader reads it over AT-SPI: on every tab
// each control has a name, the right role and its state; the key caps stay out of the tree;
// and switching a setting through its AT-SPI action changes the setting.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { startApp, startDesktop, waitFor } from "./harness.mjs";
import { accessibleNodes, doAccessibleAction, startAccessibilityBus } from "./program-support/accessibility_bus.mjs";

/** Roles a user acts on: each must carry a name. */
const CONTROL_ROLES = new Set([
  "push button", "toggle button", "check box", "radio button", "slider", "combo box", "entry", "page tab", "spin button",
]);

/** Per tab, controls that must be there: role, name (a RegExp where it holds more) and states it has or lacks. */
const EXPECTED = {
  visualizer: [
    ["page tab", "MONITOR", ["selected"]],
    ["push button", "Minimize"],
    ["push button", "Maximize"],
    ["push button", "Close"],
    ["toggle button", "SOUND", ["checked"]],
    ["slider", "Volume"],
    ["image", "keyboard"],
  ],
  visual: [
    ["page tab", "VISUAL", ["selected"]],
    ["radio button", /^Rudra/i, ["checked"]],
    ["radio button", /^Vana/i, ["!checked"]],
    ["combo box", "Key Shape"],
    ["slider", "Glow Intensity"],
    ["toggle button", "Show Labels", ["checked"]],
    ["toggle button", "Floating Mini Keyboard", ["!checked"]],
    ["toggle button", "Reduce Motion", ["!checked"]],
    ["entry", "Key Base Color"],
  ],
  profiles: [
    ["page tab", "PROFILES", ["selected"]],
    ["radio button", /^NadaYoga/, ["checked"]],
    ["radio button", /^Tabla/, ["!checked"]],
  ],
  settings: [
    ["page tab", "SETTINGS", ["selected"]],
    ["page tab", "MONITOR", ["!selected"]],
    ["toggle button", "Keyboard Sounds", ["checked"]],
    ["toggle button", "Reverb", ["!checked"]],
    ["slider", "Master Volume"],
    ["push button", "RESET TO DEFAULTS"],
  ],
};

const matches = (expected, actual) => (expected instanceof RegExp ? expected.test(actual) : expected === actual);

let desktop, bus, app;

before(async () => {
  desktop = await startDesktop({ audio: false });
  bus = await startAccessibilityBus(desktop);
  app = await startApp(desktop);
  await app.waitForRendererReady();
});

after(async () => {
  await app?.stop();
  await bus?.stop();
  await desktop?.stop();
});

async function openTab(tab) {
  await app.evaluate("main", `document.querySelector('[data-tab="${tab}"]').click()`);
  // The tree follows the page a moment later: wait until it shows the tab selected.
  const label = EXPECTED[tab][0][1];
  return waitFor(async () => {
    const nodes = await accessibleNodes(desktop, app);
    return nodes.some((n) => n.role === "page tab" && n.name === label && n.states.includes("selected")) && nodes;
  }, 60_000, 500);
}

describe("accessibility tree over AT-SPI", () => {
  for (const tab of Object.keys(EXPECTED)) {
    test(`"${tab}": every control named, with its role and state`, async () => {
      // Panels behind other tabs are hidden, so out of the tree; scrolled-off rows are in it.
      const nodes = await openTab(tab);
      const unnamed = nodes.filter((n) => CONTROL_ROLES.has(n.role) && n.name.trim() === "");
      assert.deepEqual(unnamed, [], "controls without a name");
      for (const [role, name, states = []] of EXPECTED[tab]) {
        const node = nodes.find((n) => n.role === role && matches(name, n.name));
        const seen = nodes.filter((n) => n.role === role).map((n) => n.name);
        assert.ok(node, `${role} "${name}" is in the tree (${role}: ${JSON.stringify(seen)})`);
        for (const state of states) {
          const lacks = state.startsWith("!");
          assert.equal(node.states.includes(state.replace("!", "")), !lacks, `${role} "${name}": ${state}`);
        }
      }
      if (tab === "visualizer") {
        // The key caps are one picture: no key legend reaches the tree.
        const keys = nodes.filter((n) => ["Esc", "F1", "Tab", "Enter", "Space"].includes(n.name));
        assert.deepEqual(keys, [], "no key cap in the tree");
      }
    });
  }

  test("a switch flipped through its AT-SPI action changes the setting", async () => {
    await openTab("settings");
    const stored = () => app.evaluate("main", `JSON.parse(localStorage.getItem("brimtone-settings") ?? "{}").reverb ?? false`);
    assert.equal(await stored(), false);
    await doAccessibleAction(desktop, app, "toggle button", "Reverb");
    await waitFor(async () => (await stored()) === true, 30_000, 200);
    await waitFor(async () => {
      const nodes = await accessibleNodes(desktop, app);
      return nodes.find((n) => n.role === "toggle button" && n.name === "Reverb")?.states.includes("checked");
    }, 60_000, 500);
    // The row it shows appears in the tree too.
    const nodes = await accessibleNodes(desktop, app);
    assert.ok(nodes.some((n) => n.role === "slider" && n.name === "Reverb Amount"), "the Reverb Amount slider appears");
  });
});
