// The accessibility bus of a test desktop: a private D-Bus session bus with Debian's AT-SPI
// bus launcher on it (which starts the accessibility bus and its registry), so a program
// started on the desktop afterwards exposes its accessibility tree. The harness turns the
// bridge off for every other test (NO_AT_BRIDGE); this turns it back on for this desktop.

import { spawn } from "node:child_process";
import { join } from "node:path";
import { waitFor } from "../harness.mjs";
import { startStatusArea } from "./status_area.mjs";

const LAUNCHER = "/usr/libexec/at-spi-bus-launcher";
const TREE_SCRIPT = join(import.meta.dirname, "atspi_tree.py");

export async function startAccessibilityBus(desktop) {
  const session = await startStatusArea(desktop, { watcher: false });
  delete desktop.env.NO_AT_BRIDGE;
  // Its own process group: the launcher's bus and registry end with it.
  const launcher = spawn(LAUNCHER, ["--launch-immediately"], { env: desktop.env, stdio: "ignore", detached: true });
  const stop = async () => {
    if (launcher.exitCode === null && launcher.signalCode === null) {
      const exited = new Promise((resolve) => launcher.once("exit", resolve));
      try {
        process.kill(-launcher.pid, "SIGTERM");
      } catch {}
      await exited;
    }
    await session.stop();
  };
  try {
    await waitFor(async () => {
      const { code, stdout } = await desktop.run("gdbus", [
        "call", "--session", "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus", "--method", "org.a11y.Bus.GetAddress",
      ]);
      return code === 0 && stdout.includes("unix:");
    }, 30_000, 200);
  } catch (error) {
    await stop();
    throw error;
  }
  return { stop };
}

/** The program's accessibility tree: [{ role, name, states, value }] in document order. */
export async function accessibleNodes(desktop, app) {
  const { code, stdout, stderr } = await desktop.run("/usr/bin/python3", [TREE_SCRIPT, String(app.pid), "dump"], {
    timeoutMs: 120_000,
  });
  if (code !== 0) throw new Error(`atspi_tree.py dump: ${stderr}`);
  return stdout.split("\n").filter(Boolean).map((line) => JSON.parse(line));
}

/** Does the first action (a click, a toggle) of the node with this role and name. */
export async function doAccessibleAction(desktop, app, role, name) {
  const { code, stdout, stderr } = await desktop.run("/usr/bin/python3", [TREE_SCRIPT, String(app.pid), "act", role, name], {
    timeoutMs: 60_000,
  });
  if (code !== 0) throw new Error(`atspi_tree.py act ${role} ${name}: ${stdout} ${stderr}`);
  return JSON.parse(stdout);
}
