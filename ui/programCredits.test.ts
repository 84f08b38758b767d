// @vitest-environment node
// The package's copyright file against what the page bundle is built from: every production
// npm package (the lockfile's non-development entries) has its paragraph, under the licence
// its package declares and with the holders its own licence file names; every licence named
// has its text. A dependency added, updated to another licence or holder, or forgotten fails.
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { COPYRIGHT_FILE, parseCopyright, programCredits } from "./programCredits";

const uiRoot = dirname(fileURLToPath(import.meta.url));
const paragraphs = parseCopyright(readFileSync(COPYRIGHT_FILE, "utf8"));
const filesParagraphs = paragraphs.filter((p) => p.Files !== undefined);

interface LockEntry {
  version: string;
  license?: string;
  dev?: boolean;
  devOptional?: boolean;
}
const lock = JSON.parse(readFileSync(join(uiRoot, "package-lock.json"), "utf8")) as {
  packages: Record<string, LockEntry>;
};
const shipped = Object.entries(lock.packages)
  .filter(([path, entry]) => path.startsWith("node_modules/") && !entry.dev && !entry.devOptional)
  .map(([path, entry]) => ({ name: path.slice("node_modules/".length), ...entry }));

// The copyright file uses Debian's short names; npm packages declare SPDX identifiers.
const DEBIAN_LICENSE_NAME: Record<string, string> = { MIT: "Expat", ISC: "ISC", "OFL-1.1": "OFL-1.1" };

const paragraphOf = (name: string) =>
  filesParagraphs.find((p) => p.Files.split(/\s+/).includes(`ui/node_modules/${name}/*`));

describe("the copyright file", () => {
  it("is the machine-readable format, with the program's own licence first", () => {
    expect(paragraphs[0].Format).toBe("https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/");
    expect(filesParagraphs[0]).toMatchObject({ Files: "*", Copyright: "2026 The Sonitap developers", License: "Expat" });
  });

  it("finds production dependencies in the lockfile (the check below is not empty)", () => {
    expect(shipped.map((p) => p.name)).toEqual(expect.arrayContaining(["react", "react-dom", "zustand", "lucide-react"]));
  });

  it.each(shipped.map((p) => [p.name, p] as const))("covers %s with its licence and holders", (name, entry) => {
    const paragraph = paragraphOf(name);
    expect(paragraph, `no "Files: ui/node_modules/${name}/*" paragraph`).toBeDefined();
    const declared = DEBIAN_LICENSE_NAME[entry.license ?? ""];
    expect(declared, `licence "${entry.license}" of ${name} has no Debian name here`).toBeDefined();
    expect(paragraph!.License.split("\n")[0].split(" and ")).toContain(declared);

    const packageLicense = readFileSync(join(uiRoot, "node_modules", name, "LICENSE"), "utf8");
    const holders = paragraph!.Copyright.split("\n");
    const ownHolders = holders.filter((holder) => packageLicense.includes(holder));
    expect(ownHolders, `none of ${JSON.stringify(holders)} is named in ${name}/LICENSE`).not.toHaveLength(0);
  });

  it("holds the full text of every licence it names, and every paragraph names its work", () => {
    const texts = new Set(paragraphs.filter((p) => p.Files === undefined && p.License).map((p) => p.License.split("\n")[0]));
    for (const paragraph of filesParagraphs) {
      expect(paragraph.Copyright, paragraph.Files).toBeTruthy();
      expect(paragraph.Comment?.split("\n")[0], paragraph.Files).toBeTruthy();
      for (const name of paragraph.License.split("\n")[0].split(" and ")) expect(texts).toContain(name);
    }
    for (const paragraph of paragraphs.filter((p) => p.Files === undefined && p.License)) {
      expect(paragraph.License.split("\n").length, paragraph.License).toBeGreaterThan(5);
    }
  });
});

describe("the program's credits", () => {
  it("list every third-party work of the copyright file, the sound bank and the fonts among them", () => {
    const works = programCredits().map((credit) => credit.work);
    expect(works).toEqual(
      expect.arrayContaining([
        "FluidR3_GM General MIDI sound bank",
        "React",
        "Zustand",
        "Lucide icons",
        "Orbitron font",
        "Rajdhani font",
        "JetBrains Mono font",
      ]),
    );
    expect(works).not.toContain("Sonitap");
    expect(__SONITAP_CREDITS__).toEqual(programCredits());
  });
});
