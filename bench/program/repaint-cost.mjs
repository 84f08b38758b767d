// What the web view charges for drawing, and how much typing makes it draw, with the main
// window in the background:
//  - the price list: a box over the monitor panel changes colour N times a second and
//    nothing else moves; the program's CPU for a few sizes and rates gives the fixed cost of
//    one update (a frame that changes anything) and the cost of each repainted pixel;
//  - the bill: while keys are typed at --rate, what the X server sees the window repaint
//    (its DAMAGE extension): updates a second, area a second, the largest rectangles.
// Together they say where typing's CPU goes: updates × fixed cost + area × pixel cost.
//
// Usage: node bench/program/repaint-cost.mjs --build <dir> [--runs 3] [--seconds 6]
//          [--rate 10] [--hold-ms 30] [--page-css TEXT]

import { appWindow } from "../../e2e/harness.mjs";
import { watchDamage } from "../../e2e/program-support/damage.mjs";
import { LONG, cpuOver, fmt, machine, parseArgs, percentile, runTool, startSession, useBuild } from "./common.mjs";
import { enterWindowState } from "./window-states.mjs";

const options = parseArgs();
const build = useBuild(options.build ?? "build");
const runs = Math.max(1, Number(options.runs ?? 3));
const seconds = Number(options.seconds ?? 6);
const rate = Number(options.rate ?? 10);
const holdMs = Number(options["hold-ms"] ?? 30);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// [label, width, height, changes a second, places]; the first is the baseline. The last
// changes two boxes at opposite corners in the same frame: if the engine repainted the
// rectangle around both, it would cost like the 500 × 300 box.
const AT_KEYBOARD = [[300, 420]];
const PROBES = [
  ["nothing changes", 0, 0, 0, []],
  ["10 × 10 px, 30/s", 10, 10, 30, AT_KEYBOARD],
  ["10 × 10 px, 60/s", 10, 10, 60, AT_KEYBOARD],
  ["35 × 35 px, 60/s", 35, 35, 60, AT_KEYBOARD],
  ["200 × 200 px, 30/s", 200, 200, 30, AT_KEYBOARD],
  ["500 × 300 px, 30/s", 500, 300, 30, AT_KEYBOARD],
  ["2 × 10 × 10 px apart", 10, 10, 30, [[120, 300], [1100, 700]]],
];

/** Page script: fixed boxes over the panel, their colour flipped together `hz` times a second. */
const probeScript = (width, height, hz, places) => `(() => {
  clearInterval(window.__repaintProbe);
  document.querySelectorAll(".repaint-probe").forEach((box) => box.remove());
  const boxes = ${JSON.stringify(places)}.map(([left, top]) => {
    const box = document.createElement("div");
    box.className = "repaint-probe";
    box.style.cssText = "position:fixed;left:" + left + "px;top:" + top + "px;width:${width}px;height:${height}px;z-index:99;contain:strict;background:#123";
    document.body.append(box);
    return box;
  });
  let on = false;
  if (boxes.length) window.__repaintProbe = setInterval(() => {
    on = !on;
    for (const box of boxes) box.style.background = on ? "#345" : "#123";
  }, 1000 / ${hz});
  return true;
})()`;

console.log(`Machine: ${machine()}`);
const session = await startSession({ css: options["page-css"] ?? "" });
try {
  const { app, desktop } = session;
  await enterWindowState(session, "background");
  const mainId = await appWindow(desktop, app, "main", LONG);
  await sleep(3000);

  console.log(`\nPrice list: the program's CPU (% of one core, median (p90) of ${runs} runs of ${seconds} s), one box changing`);
  const medians = [];
  for (const [label, width, height, hz, places] of PROBES) {
    const totals = [];
    const web = [];
    const host = [];
    for (let run = 0; run < runs; run++) {
      await app.evaluate("main", probeScript(width, height, hz, places));
      await sleep(1000);
      const cpu = await cpuOver(app.pid, seconds * 1000);
      totals.push(cpu.total);
      web.push(cpu.byName.WebKitWebProces ?? 0); // /proc keeps 15 characters of a name
      host.push(cpu.byName["sonitap-test"] ?? 0);
    }
    const median = percentile(totals, 0.5);
    medians.push({ width, height, hz, median, boxes: places.length });
    console.log(
      `  ${label.padEnd(20)} ${fmt(median, 1).padStart(5)} (${fmt(percentile(totals, 0.9), 1)})   web process ${fmt(percentile(web, 0.5), 1)}, host ${fmt(percentile(host, 0.5), 1)}`,
    );
  }
  await app.evaluate("main", probeScript(0, 0, 0, []));
  // ms of CPU per update: (cost − baseline) / updates a second, in % of a core → ms a second.
  const msPerUpdate = ({ hz, median }) => ((median - medians[0].median) * 10) / hz;
  const fixed = percentile(medians.filter((m) => m.width === 10 && m.boxes === 1).map(msPerUpdate), 0.5);
  const perPixel = medians
    .filter((m) => m.width >= 200)
    .map((m) => ((msPerUpdate(m) - fixed) * 1000) / ((m.width * m.height) / 1000));
  console.log(`  one update: ${fmt(fixed, 2)} ms of CPU whatever its size; each further 1000 px: ${perPixel.map((v) => fmt(v, 0)).join(" / ")} µs`);

  console.log(`\nBill: what typing ${rate} keys/s (held ${holdMs} ms) repaints, per second (median (p90) of ${runs} runs of ${seconds} s)`);
  const damage = await watchDamage(desktop, mainId);
  try {
    const updates = [];
    const area = [];
    const largest = new Map();
    for (let run = 0; run < runs; run++) {
      const mark = damage.mark();
      const started = Date.now();
      await runTool(desktop, build.tool("keytyper"), ["--presses", seconds * rate, "--rate", rate, "--hold-ms", holdMs]);
      const elapsed = (Date.now() - started) / 1000;
      const rects = damage.since(mark);
      updates.push(rects.length / elapsed);
      area.push(rects.reduce((sum, r) => sum + r.width * r.height, 0) / 1000 / elapsed);
      for (const r of rects) {
        const key = `${r.width} × ${r.height} at ${r.x},${r.y}`;
        largest.set(key, { n: (largest.get(key)?.n ?? 0) + 1, px: r.width * r.height });
      }
      await sleep(1000);
    }
    // A frame that changes anything sends at least one rectangle: the count is about the
    // updates. The area is an upper bound: X reports the rectangle around all that one
    // frame changed, while the engine repaints only the changed boxes (the price list's
    // last line).
    console.log(`  repainted rectangles ${fmt(percentile(updates, 0.5), 1)} (${fmt(percentile(updates, 0.9), 1)}), area ${fmt(percentile(area, 0.5), 0)} (${fmt(percentile(area, 0.9), 0)}) thousand px`);
    const top = [...largest.entries()].sort((a, b) => b[1].px * b[1].n - a[1].px * a[1].n).slice(0, 8);
    console.log(`  most area, all runs: ${top.map(([key, { n }]) => `${key} ×${n}`).join("; ")}`);
    console.log("  (X reports the rectangle around all that one frame changed: the area is an upper bound)");
  } finally {
    await damage.stop();
  }
} finally {
  await session.stop();
}
