import { readFileSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";

/**
 * The program's version, read at build time from the one place that defines it: the
 * VERSION of the project in the top-level CMakeLists.txt. The page sees it as the
 * compile-time constant __SONITAP_VERSION__ (see vite.config.ts and vitest.config.ts).
 */
export function programVersion(): string {
  const cmakeLists = resolve(dirname(fileURLToPath(import.meta.url)), "../CMakeLists.txt");
  const match = /project\(\s*Sonitap\s+VERSION\s+([0-9][0-9A-Za-z.+~-]*)/.exec(readFileSync(cmakeLists, "utf8"));
  if (!match) throw new Error(`no project VERSION found in ${cmakeLists}`);
  return match[1];
}
