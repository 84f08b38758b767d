// The copyright file credits every library compiled into the program rather than loaded at
// run time: header-only libraries (their code is inlined into ours) and static archives.
// The libraries the program loads are credited by their own Debian packages. The page's
// npm packages are checked against the same file by ui/programCredits.test.ts.
// Reads the build's compiler dependency files and link line: SONITAP_BUILD_DIR and
// SONITAP_BINARY (`make test-package` sets both).
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { existsSync, readdirSync, readFileSync, realpathSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";

const run = promisify(execFile);
const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const build = process.env.SONITAP_BUILD_DIR && resolve(process.env.SONITAP_BUILD_DIR);
const program = process.env.SONITAP_BINARY;
const copyright = readFileSync(join(repoRoot, "packaging/copyright"), "utf8");

// Packages whose headers the program includes and that need no credit of their own, with
// the reason.
const NEEDS_NO_CREDIT = new Map([
  ["libc6-dev", "the C library, loaded at run time"],
  ["libstdc++-12-dev", "the C++ library: GCC runtime library exception"],
  ["libgcc-12-dev", "the compiler's own headers: GCC runtime library exception"],
  ["linux-libc-dev", "the kernel's interface to programs (syscall note)"],
  ["x11proto-dev", "X protocol definitions, no code"],
]);

/** Every file named in the compiler's dependency files (*.o.d) of the program's objects. */
function compiledHeaders() {
  const found = new Set();
  const visit = (dir) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const path = join(dir, entry.name);
      if (entry.isDirectory()) visit(path);
      else if (entry.name.endsWith(".o.d")) {
        for (const token of readFileSync(path, "utf8").split(/[\s\\]+/)) {
          if (token.startsWith("/") && !token.endsWith(":") && !token.startsWith(repoRoot) && !token.startsWith(build)) {
            found.add(realpathSync(token));
          }
        }
      }
    }
  };
  visit(join(build, "src"));
  return [...found];
}

/** The Debian package of each path, as dpkg knows it (with or without the /usr merge). */
async function packagesOf(paths) {
  const owners = new Map();
  const candidates = (path) => [path, path.replace(/^\/usr\/lib\//, "/lib/"), path.replace(/^\/lib\//, "/usr/lib/")];
  for (let i = 0; i < paths.length; i += 200) {
    const batch = paths.slice(i, i + 200).flatMap(candidates);
    const { stdout } = await run("dpkg-query", ["-S", ...batch], { maxBuffer: 64 << 20 }).catch((error) => error);
    for (const line of (stdout ?? "").split("\n")) {
      const match = line.match(/^([^:]+)(?::\w+)?: (\/.*)$/);
      if (!match) continue;
      for (const pkg of match[1].split(", ")) owners.set(match[2], pkg.replace(/:.*$/, ""));
    }
  }
  return paths.map((path) => candidates(path).map((c) => owners.get(c)).find(Boolean));
}

/** The real files of the shared libraries the program loads. */
async function loadedLibraries() {
  const { stdout } = await run("ldd", [program], { maxBuffer: 16 << 20 });
  return new Set([...stdout.matchAll(/=> (\/\S+)/g)].map((m) => realpathSync(m[1])));
}

/** Whether a development package's own shared library is among those loaded. */
async function isLoaded(pkg, loaded) {
  const { stdout } = await run("dpkg-query", ["-L", pkg], { maxBuffer: 16 << 20 });
  return stdout
    .split("\n")
    .filter((path) => /\.so(\.\d+)*$/.test(path) && existsSync(path))
    .some((path) => loaded.has(realpathSync(path)));
}

test("every header-only library compiled into the program is credited in the copyright file", async (t) => {
  if (!build || !program) return t.skip("SONITAP_BUILD_DIR and SONITAP_BINARY are not set");
  const headers = compiledHeaders();
  assert.ok(headers.some((h) => h.includes("/gtk-3.0/")), "no dependency files found: was the program built?");
  const owners = await packagesOf(headers);
  const unowned = headers.filter((_, i) => !owners[i]);
  assert.deepEqual(unowned, [], "headers from no Debian package: where do they come from?");

  const loaded = await loadedLibraries();
  const compiledIn = [];
  for (const pkg of new Set(owners)) {
    if (NEEDS_NO_CREDIT.has(pkg) || (await isLoaded(pkg, loaded))) continue;
    compiledIn.push(pkg);
  }
  assert.ok(compiledIn.includes("nlohmann-json3-dev"), `the check sees no header-only library: ${compiledIn}`);
  for (const pkg of compiledIn) {
    assert.ok(copyright.includes(pkg), `${pkg} is compiled into the program but packaging/copyright does not name it`);
  }
});

test("every static library linked into the program is credited in the copyright file", async (t) => {
  if (!build || !program) return t.skip("SONITAP_BUILD_DIR and SONITAP_BINARY are not set");
  const linkLine = readFileSync(join(build, "src/CMakeFiles/sonitap.dir/link.txt"), "utf8");
  const archives = linkLine
    .split(/\s+/)
    .filter((arg) => arg.endsWith(".a"))
    .map((arg) => resolve(join(build, "src"), arg))
    .filter((path) => !path.startsWith(build));
  const owners = await packagesOf(archives.map((path) => realpathSync(path)));
  archives.forEach((path, i) => {
    assert.ok(owners[i], `${path} is linked in but comes from no Debian package`);
    assert.ok(copyright.includes(owners[i]), `${owners[i]} (${path}) is linked in but packaging/copyright does not name it`);
  });
});
