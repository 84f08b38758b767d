// A private D-Bus session bus with a stand-in status area (status_watcher.py), and reading
// a StatusNotifierItem's menu over it with gdbus (com.canonical.dbusmenu).

import { spawn } from "node:child_process";
import { join } from "node:path";
import { waitFor } from "../harness.mjs";

function startLineReader(child) {
  const lines = [];
  let rest = "";
  child.stdout.on("data", (data) => {
    rest += data;
    const parts = rest.split("\n");
    rest = parts.pop();
    lines.push(...parts);
  });
  return lines;
}

async function end(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise((resolve) => child.once("exit", resolve));
  child.kill("SIGTERM");
  await exited;
}

/**
 * Starts a session bus for `desktop` (its env gains DBUS_SESSION_BUS_ADDRESS, so programs
 * started on the desktop from now on use it) and, unless `watcher` is false, the stand-in
 * status area. `items` lists the registered items as { name, path }.
 */
export async function startStatusArea(desktop, { watcher = true } = {}) {
  const bus = spawn("dbus-daemon", ["--session", "--nofork", "--nopidfile", "--print-address=1"], {
    env: desktop.env,
    stdio: ["ignore", "pipe", "ignore"],
  });
  const busLines = startLineReader(bus);
  const started = [bus];
  const stop = async () => {
    for (const child of started.reverse()) await end(child);
  };
  try {
    const [address] = await waitFor(() => busLines, 30_000);
    desktop.env.DBUS_SESSION_BUS_ADDRESS = address.trim();
    let lines = [];
    if (watcher) {
      const script = join(import.meta.dirname, "status_watcher.py");
      // Debian's own Python, which has python3-dbus and python3-gi.
      const child = spawn("/usr/bin/python3", [script], { env: desktop.env, stdio: ["ignore", "pipe", "inherit"] });
      started.push(child);
      lines = startLineReader(child);
      await waitFor(() => lines.includes("ready"), 30_000);
    }
    return {
      items: () =>
        lines.filter((line) => line.startsWith("item ")).map((line) => {
          const [, name, path] = line.split(" ");
          return { name, path };
        }),
      stop,
    };
  } catch (error) {
    await stop();
    throw error;
  }
}

const gdbus = async (desktop, ...args) => {
  const { code, stdout, stderr } = await desktop.run("gdbus", ["call", "--session", ...args]);
  if (code !== 0) throw new Error(`gdbus ${args.join(" ")}: ${stderr}`);
  return stdout;
};

/** The menu of `item` as [{ id, label, toggleType, toggleState, enabled }], top level only. */
export async function readStatusMenu(desktop, item) {
  const menuPath = (
    await gdbus(desktop, "--dest", item.name, "--object-path", item.path, "--method",
      "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierItem", "Menu")
  ).match(/objectpath '([^']+)'/)?.[1];
  if (!menuPath) throw new Error("the status item names no menu");
  const layout = await gdbus(desktop, "--dest", item.name, "--object-path", menuPath, "--method",
    "com.canonical.dbusmenu.GetLayout", "--", "0", "-1", "[]");
  const entries = [];
  for (const [, id, props] of layout.matchAll(/<\((\d+), \{([^{}]*)\}, @?a?v? ?\[\]\)>/g)) {
    const prop = (name) => props.match(new RegExp(`'${name}': <([^>]*)>`))?.[1];
    entries.push({
      id: Number(id),
      menuPath,
      label: prop("label")?.replace(/^'|'$/g, "") ?? "",
      type: prop("type")?.replace(/^'|'$/g, "") ?? "standard",
      toggleType: prop("toggle-type")?.replace(/^'|'$/g, "") ?? "",
      toggleState: Number(prop("toggle-state") ?? -1),
      enabled: prop("enabled") !== "false",
    });
  }
  return entries;
}

/** Clicks a menu entry as a status area does. */
export async function clickStatusMenu(desktop, item, entry) {
  await gdbus(desktop, "--dest", item.name, "--object-path", entry.menuPath, "--method",
    "com.canonical.dbusmenu.Event", "--", String(entry.id), "clicked", "<0>", "0");
}
