// What a window repaints: the rectangles X reports through its DAMAGE extension while the
// program draws (e2e/tools/damage_watch.c, built with the tests), in window coordinates.
//
//   const damage = await watchDamage(desktop, windowId);
//   const mark = damage.mark();
//   ... make the page change ...
//   const rects = damage.since(mark);   // [{ t, x, y, width, height }]
//   await damage.stop();

import { spawn } from "node:child_process";
import { existsSync } from "node:fs";
import { dirname, join } from "node:path";
import { productBinary } from "../harness.mjs";

/** <build>/e2e/tools/damage-watch, beside the program's own build folder. */
export function damageWatchBinary() {
  const path = join(dirname(dirname(productBinary())), "e2e", "tools", "damage-watch");
  if (!existsSync(path)) throw new Error(`no ${path}: cmake --build <build> --target damage-watch`);
  return path;
}

export async function watchDamage(desktop, windowId) {
  const child = spawn(damageWatchBinary(), [String(windowId)], { env: desktop.env, stdio: ["pipe", "pipe", "pipe"] });
  const exited = new Promise((resolve) => child.once("exit", resolve));
  const rects = [];
  let errors = "";
  let rest = "";
  let onReady;
  const ready = new Promise((resolve, reject) => {
    onReady = resolve;
    child.once("exit", (code) => reject(new Error(`damage-watch exited with ${code}: ${errors}`)));
  });
  child.stderr.on("data", (d) => (errors += d));
  child.stdout.on("data", (data) => {
    rest += data;
    const lines = rest.split("\n");
    rest = lines.pop();
    for (const line of lines) {
      if (line === "ready") {
        onReady();
        continue;
      }
      const [t, x, y, width, height] = line.split(" ").map(Number);
      rects.push({ t, x, y, width, height });
    }
  });
  const stop = async () => {
    child.stdin.end();
    const timer = setTimeout(() => child.kill("SIGKILL"), 5_000);
    await exited;
    clearTimeout(timer);
  };
  try {
    await ready;
  } catch (error) {
    await stop();
    throw error;
  }
  return {
    mark: () => rects.length,
    since: (mark) => rects.slice(mark),
    stop,
  };
}
