// Wine for the desktop tests of the Windows build: a prefix made in a temporary folder for
// one test file, its own wineserver, and Windows programs started on a desktop from
// harness.mjs (its X server and private PulseAudio, which Wine's audio plays into).
//
//   const wine = await startWine(desktop);          // prefix made, server up
//   const core = wine.start(`${build}/src/windows/sonitap-core.exe`);
//   await core.waitForLine(/playing key sounds/);
//   const { code, stdout } = await wine.run(`${build}/tests/windows/send-keys.exe`, ["41"]);
//   await wine.stop();                              // programs ended, server ended, prefix removed

import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { waitFor } from "../harness.mjs";

// Resolves when the process exits, not when its output closes: Wine's own helper processes
// (services, the desktop) inherit the output and outlive the program.
function exec(cmd, args, env, { timeoutMs = 120_000, onLine, quiet = false } = {}) {
  return new Promise((resolve, reject) => {
    const child = spawn(cmd, args, { env, stdio: ["ignore", quiet ? "ignore" : "pipe", quiet ? "ignore" : "pipe"] });
    if (quiet) child.stdout = child.stderr = { on: () => {} };
    let stdout = "";
    let stderr = "";
    child.stdout.on("data", (d) => {
      stdout += d;
      if (onLine) for (const line of String(d).split("\n")) if (line.trim()) onLine(line.trim());
    });
    child.stderr.on("data", (d) => (stderr += d));
    const timer = setTimeout(() => child.kill("SIGKILL"), timeoutMs);
    child.on("error", (error) => {
      clearTimeout(timer);
      reject(error);
    });
    child.on("exit", (code) => {
      clearTimeout(timer);
      // What the program wrote before it ended is read first.
      setImmediate(() => resolve({ code, stdout, stderr }));
    });
  });
}

export async function startWine(desktop) {
  const prefix = mkdtempSync(join(tmpdir(), "sonitap-wine-"));
  const env = { ...desktop.env, WINEPREFIX: prefix, WINEDEBUG: "-all", WINEDLLOVERRIDES: "mscoree,mshtml=" };
  const programs = new Set();
  const stop = async () => {
    for (const program of programs) program.kill("SIGKILL");
    // Ends every Windows process of this prefix, then the server itself.
    await exec("wineserver", ["-k"], env, { timeoutMs: 30_000 }).catch(() => {});
    await exec("wineserver", ["-w"], env, { timeoutMs: 30_000 }).catch(() => {});
    rmSync(prefix, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  };
  try {
    // A persistent server, so the programs that follow do not each start one; the server
    // detaches, so its output goes nowhere.
    await new Promise((resolve, reject) => {
      const server = spawn("wineserver", ["-p"], { env, stdio: "ignore" });
      server.on("error", reject);
      server.on("exit", resolve);
    });
    const boot = await exec("wineboot", ["--init"], env, { quiet: true });
    if (boot.code !== 0) throw new Error(`wineboot failed with ${boot.code}`);
  } catch (error) {
    await stop();
    throw error;
  }
  return {
    prefix,
    env,
    /** Runs a Windows program to its end; `onLine` hears each stdout line as it comes. */
    run: (program, args = [], options = {}) => exec("wine", [program, ...args], env, options),
    /** Starts a Windows program that keeps running: { pid, lines, waitForLine(regex, ms), stop() }. */
    start(program, args = []) {
      const child = spawn("wine", [program, ...args], { env, stdio: ["ignore", "pipe", "pipe"] });
      programs.add(child);
      child.on("exit", () => programs.delete(child));
      const lines = [];
      const collect = (d) => lines.push(...String(d).split("\n").filter((l) => l.trim()));
      child.stdout.on("data", collect);
      child.stderr.on("data", collect);
      return {
        pid: child.pid,
        lines,
        waitForLine: (regex, timeoutMs = 60_000) =>
          waitFor(() => {
            if (child.exitCode !== null) throw new Error(`${program} exited with ${child.exitCode}: ${lines.join("\n")}`);
            return lines.find((l) => regex.test(l));
          }, timeoutMs),
        stop: () => child.kill("SIGTERM"),
      };
    },
    stop,
  };
}
