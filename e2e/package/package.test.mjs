// The Debian package as a user gets it: lintian finds no error, the desktop entry and the
// AppStream metadata validate, it holds exactly the expected files (the product only, never
// the test build), and the program unpacked from it starts on a private X server and shows
// its window. SONITAP_DEB names the package (`make test-package` sets it).
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { existsSync, mkdtempSync, openSync, readFileSync, readSync, closeSync, rmSync, writeFileSync, chmodSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";
import { appWindow, isMapped, startApp, startDesktop, waitFor, xprop } from "../harness.mjs";

const run = promisify(execFile);
const LONG = 120_000;
const APP_ID = "app.sonitap.Sonitap";
const ICON_SIZES = [16, 22, 24, 32, 36, 48, 64, 72, 96, 128, 192, 256, 512];

const deb = process.env.SONITAP_DEB;
const repoRoot = join(dirname(fileURLToPath(import.meta.url)), "../..");
const version = readFileSync(join(repoRoot, "CMakeLists.txt"), "utf8").match(/project\(\s*Sonitap\s+VERSION\s+(\S+)/)[1];

let root;
before(async () => {
  assert.ok(deb && existsSync(deb), `SONITAP_DEB must name the built package (make deb), got "${deb}"`);
  root = mkdtempSync(join(tmpdir(), "sonitap-package-"));
  await run("dpkg-deb", ["-x", deb, root]);
});
after(() => root && rmSync(root, { recursive: true, force: true }));

// Runs a checker and returns its exit code and whole output, never throwing on failure.
async function check(cmd, args) {
  try {
    const { stdout, stderr } = await run(cmd, args, { maxBuffer: 16 << 20 });
    return { code: 0, output: stdout + stderr };
  } catch (error) {
    return { code: error.code, output: `${error.stdout ?? ""}${error.stderr ?? ""}` };
  }
}

test("the package is named for the project version and lintian finds no error", async () => {
  assert.equal(basename(deb), `sonitap_${version}_amd64.deb`);
  const { code, output } = await check("lintian", ["--fail-on", "error", deb]);
  assert.equal(code, 0, output);
  assert.doesNotMatch(output, /^E: /m);
});

test("it is built the Debian way: lintian, even pedantic and informational, finds no hardening to add", async () => {
  const { output } = await check("lintian", ["--pedantic", "-I", "--tag-display-limit", "0", deb]);
  assert.doesNotMatch(output, /hardening/, output);
  // The flags dpkg-buildflags gives: fortified functions, full RELRO, immediate binding.
  const program = join(root, "usr/bin/sonitap");
  const dynamic = (await run("readelf", ["--dynamic", "--program-headers", "--wide", program], { maxBuffer: 16 << 20 })).stdout;
  assert.match(dynamic, /GNU_RELRO/);
  assert.match(dynamic, /\(FLAGS\)\s+BIND_NOW/);
  const symbols = (await run("readelf", ["--dyn-syms", "--wide", program], { maxBuffer: 16 << 20 })).stdout;
  assert.match(symbols, /__\w+_chk@/);
});

// Only what the C and C++ libraries share with every program stays visible: the standard
// library's own instances and data (the C++ names in namespace std), the linker's markers,
// the C library's streams, and main.
test("the program exports no symbols of its own", async () => {
  const program = join(root, "usr/bin/sonitap");
  const { stdout } = await run("nm", ["-D", "--defined-only", program], { maxBuffer: 16 << 20 });
  const exported = stdout.split("\n").filter(Boolean).map((line) => line.split(/\s+/).at(-1).replace(/@.*$/, ""));
  assert.ok(exported.length > 0, stdout);
  const runtime = new Set(["__bss_start", "_edata", "_end", "main", "stderr", "stdout", "stdin", "__libc_single_threaded", "_IO_stdin_used"]);
  const own = exported.filter((name) => !runtime.has(name) && !/^_Z(Z|TV|TI|TS|TT|GV)?(N|NK)?St/.test(name));
  assert.deepEqual(own, [], `exported by the program: ${own.join(" ")}`);
});

test("the program ships stripped, its debug symbols in sonitap-dbgsym under its build id", async () => {
  const dbgsym = join(dirname(deb), `sonitap-dbgsym_${version}_amd64.deb`);
  assert.ok(existsSync(dbgsym), `${dbgsym} was not built`);
  assert.ok(!existsSync(dbgsym.replace(/\.deb$/, ".ddeb")), "CPack's .ddeb was left beside the .deb made from it");
  const field = async (name) => (await run("dpkg-deb", ["-f", dbgsym, name])).stdout.trim();
  assert.equal(await field("Package"), "sonitap-dbgsym");
  assert.match(await field("Depends"), new RegExp(`^sonitap \\(= ${version.replaceAll(".", "\\.")}\\)$`));

  const program = join(root, "usr/bin/sonitap");
  const sections = (await run("readelf", ["--sections", "--wide", program], { maxBuffer: 16 << 20 })).stdout;
  assert.doesNotMatch(sections, /\.debug_info|\.symtab/, "the shipped program still holds debug data");
  const notes = (await run("readelf", ["--notes", program])).stdout;
  const buildId = notes.match(/Build ID: ([0-9a-f]+)/)[1];
  const debugFile = `usr/lib/debug/.build-id/${buildId.slice(0, 2)}/${buildId.slice(2)}.debug`;
  const { stdout } = await run("dpkg-deb", ["--contents", dbgsym]);
  assert.ok(stdout.includes(`./${debugFile}`), `${debugFile} not in the debug package:\n${stdout}`);

  const { code, output } = await check("lintian", ["--fail-on", "error", dbgsym]);
  assert.equal(code, 0, output);
});

test("its copyright file is the tree's, and the tree carries the MIT licence", () => {
  const installed = readFileSync(join(root, "usr/share/doc/sonitap/copyright"), "utf8");
  assert.equal(installed, readFileSync(join(repoRoot, "packaging/copyright"), "utf8"));
  assert.match(installed, /^Files: \*\nCopyright: 2026 The Sonitap developers\nLicense: Expat$/m);
  const license = readFileSync(join(repoRoot, "LICENSE"), "utf8");
  assert.match(license, /^MIT License\n\nCopyright 2026 The Sonitap developers\n/);
});

test("its control data: library dependencies from dpkg-shlibdeps, the metadata of the program", async () => {
  const field = async (name) => (await run("dpkg-deb", ["-f", deb, name])).stdout.trim();
  assert.equal(await field("Package"), "sonitap");
  assert.equal(await field("Version"), version);
  assert.equal(await field("Architecture"), "amd64");
  const depends = (await field("Depends")).split(/,\s*/).map((dep) => dep.split(" ")[0]);
  // Versioned by the symbols the program uses, one entry per library it links.
  for (const library of ["libc6", "libgtk-3-0", "libwebkit2gtk-4.1-0", "libpulse0", "libxtst6", "libbrotli1", "libayatana-appindicator3-1"]) {
    assert.ok(depends.includes(library), `${library} missing from ${depends}`);
  }
  assert.ok(!depends.some((dep) => dep.endsWith("-dev")), `development package in ${depends}`);
});

test("it holds the program, its desktop entry, icons, metadata and documents, nothing else", async () => {
  const { stdout } = await run("dpkg-deb", ["--contents", deb]);
  const files = stdout
    .split("\n")
    .map((line) => line.split(/\s+/).at(-1))
    .filter((path) => path && !path.endsWith("/"))
    .map((path) => path.replace(/^\.\//, ""))
    .sort();
  const expected = [
    "usr/bin/sonitap",
    "usr/share/applications/sonitap.desktop",
    `usr/share/metainfo/${APP_ID}.metainfo.xml`,
    "usr/share/doc/sonitap/changelog.gz",
    "usr/share/doc/sonitap/copyright",
    "usr/share/man/man1/sonitap.1.gz",
    `usr/share/icons/hicolor/scalable/apps/${APP_ID}.svg`,
    ...ICON_SIZES.map((size) => `usr/share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png`),
  ].sort();
  assert.deepEqual(files, expected);
});

test("every icon is as large as its folder says", () => {
  for (const size of ICON_SIZES) {
    const file = join(root, `usr/share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png`);
    const header = Buffer.alloc(24);
    const fd = openSync(file, "r");
    readSync(fd, header, 0, 24, 0);
    closeSync(fd);
    // PNG signature, then the IHDR chunk with width and height.
    assert.equal(header.toString("latin1", 12, 16), "IHDR", file);
    assert.deepEqual([header.readUInt32BE(16), header.readUInt32BE(20)], [size, size], file);
  }
});

test("the desktop entry and the AppStream metadata validate", async () => {
  const entry = join(root, "usr/share/applications/sonitap.desktop");
  const validated = await check("desktop-file-validate", [entry]);
  assert.equal(validated.code, 0, validated.output);
  assert.equal(validated.output.trim(), "", validated.output);

  const text = readFileSync(entry, "utf8");
  for (const line of ["Exec=sonitap", `Icon=${APP_ID}`, `StartupWMClass=${APP_ID}`, "Type=Application"]) {
    assert.match(text, new RegExp(`^${line}$`, "m"));
  }

  const metainfo = join(root, `usr/share/metainfo/${APP_ID}.metainfo.xml`);
  const appstream = await check("appstreamcli", ["validate", "--no-net", "--explain", metainfo]);
  assert.equal(appstream.code, 0, appstream.output);
  assert.doesNotMatch(appstream.output, /^[EW]: /m, appstream.output);
  const xml = readFileSync(metainfo, "utf8");
  assert.match(xml, new RegExp(`<id>${APP_ID.replaceAll(".", "\\.")}</id>`));
  assert.match(xml, /<launchable type="desktop-id">sonitap\.desktop<\/launchable>/);
  // The screenshot is the README's, committed as docs/main-window.png, at its own size.
  const screenshot = readFileSync(join(repoRoot, "docs/main-window.png"));
  const [width, height] = [screenshot.readUInt32BE(16), screenshot.readUInt32BE(20)];
  assert.match(
    xml,
    new RegExp(`<screenshot type="default">[\\s\\S]*<image type="source" width="${width}" height="${height}">https://[^<]+/main-window\\.png</image>`),
  );
  assert.match(xml, new RegExp(`<release version="${version.replaceAll(".", "\\.")}"`));
});

test("the unpacked program starts on a private X server and shows its window, named and drawn as the entry says", async (t) => {
  const desktop = await startDesktop();
  t.after(() => desktop.stop());
  // The program allows one running copy per user and hands over to it; a private network
  // namespace keeps its guard apart from any other copy running on this machine.
  const program = join(root, "usr/bin/sonitap");
  const isolated = (await check("unshare", ["--net", "true"])).code === 0;
  let binary = program;
  if (isolated) {
    binary = join(root, "start-isolated");
    writeFileSync(binary, `#!/bin/sh\nexec unshare --net -- ${JSON.stringify(program)}\n`);
    chmodSync(binary, 0o755);
  }
  // Found through XDG_DATA_DIRS as if installed, the themed icon names the windows.
  const app = await startApp(desktop, { binary, env: { XDG_DATA_DIRS: `${join(root, "usr/share")}:/usr/share` } });
  t.after(() => app.stop());

  const main = await appWindow(desktop, app, "main", LONG);
  await waitFor(() => isMapped(desktop, main), LONG);
  // The page came from the program's own embedded files: the window holds far more
  // colours than its plain background once the interface is drawn.
  const colours = async () => {
    const { stdout } = await desktop.run("sh", ["-c", `import -window ${main} png:- | identify -format %k -`]);
    return Number(stdout.trim());
  };
  await waitFor(async () => (await colours()) > 200, LONG, 500);
  assert.equal(app.exited, null, "the program is still running");

  // Launchers and task switchers match the window to the entry by its class.
  const entry = readFileSync(join(root, "usr/share/applications/sonitap.desktop"), "utf8");
  const wmClass = entry.match(/^StartupWMClass=(.*)$/m)[1];
  assert.equal(wmClass, APP_ID);
  assert.match(await xprop(desktop, main, "WM_CLASS"), new RegExp(`= "${APP_ID}", "${APP_ID}"$`, "m"));
  // The window carries its icon (width, height, then pixels).
  const icon = await xprop(desktop, main, "-f", "_NET_WM_ICON", "32c", " = $0x$1", "_NET_WM_ICON");
  assert.match(icon, /_NET_WM_ICON\(CARDINAL\) = [1-9]\d*x[1-9]\d*$/m, icon);
});

test("installing from the build folder under a PREFIX, then uninstalling, leaves no file behind", async (t) => {
  const build = process.env.SONITAP_BUILD_DIR;
  if (!build) return t.skip("SONITAP_BUILD_DIR is not set");
  const stage = mkdtempSync(join(tmpdir(), "sonitap-install-"));
  t.after(() => rmSync(stage, { recursive: true, force: true }));
  // The steps of `make install` and `make uninstall`, staged under DESTDIR.
  const env = { ...process.env, DESTDIR: stage };
  const prefix = "/opt/sonitap-test";
  await run("cmake", ["--install", build, "--prefix", prefix, "--strip"], { env });
  for (const file of ["bin/sonitap", "share/applications/sonitap.desktop", `share/icons/hicolor/48x48/apps/${APP_ID}.png`]) {
    assert.ok(existsSync(join(stage, prefix, file)), `${file} not installed`);
  }
  await run(join(repoRoot, "packaging/uninstall.sh"), [build, prefix], { env });
  const { stdout } = await run("find", [stage, "-type", "f"]);
  assert.equal(stdout.trim(), "");
});
