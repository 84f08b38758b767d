import { readFileSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";

/** One paragraph of a machine-readable Debian copyright file: field name to value. */
export type CopyrightParagraph = Readonly<Record<string, string>>;

/** A work the program embeds, as the About section lists it. */
export interface ProgramCredit {
  /** The first line of the paragraph's Comment, e.g. "React". */
  work: string;
  /** Its copyright holders, one per line of the Copyright field. */
  holders: string[];
  /** The licence short name(s) of the copyright file, e.g. "Expat", "ISC and Expat". */
  license: string;
}

export const COPYRIGHT_FILE = resolve(dirname(fileURLToPath(import.meta.url)), "../packaging/copyright");

/**
 * Splits the copyright file into paragraphs (blank lines between them) of fields
 * ("Name: value", continued on lines that start with a space).
 */
export function parseCopyright(text: string): CopyrightParagraph[] {
  return text
    .split(/\n[ \t]*\n/)
    .map((block) => {
      const fields: Record<string, string> = {};
      let current: string | null = null;
      for (const line of block.split("\n")) {
        if (/^\s/.test(line) && current) {
          fields[current] += `\n${line.trim()}`;
          continue;
        }
        const match = /^([A-Za-z-]+):\s*(.*)$/.exec(line);
        if (!match) continue;
        current = match[1];
        fields[current] = match[2];
      }
      return fields;
    })
    .filter((fields) => Object.keys(fields).length > 0);
}

/**
 * The third-party works the program embeds, read at build time from the package's copyright
 * file, so the About section and the package can never disagree. The page sees them as the
 * compile-time constant __SONITAP_CREDITS__ (see vite.config.ts and vitest.config.ts).
 */
export function programCredits(text = readFileSync(COPYRIGHT_FILE, "utf8")): ProgramCredit[] {
  return parseCopyright(text)
    .filter((paragraph) => paragraph.Files !== undefined && paragraph.Copyright !== undefined)
    .map((paragraph) => ({
      work: (paragraph.Comment ?? "").split("\n")[0],
      holders: paragraph.Copyright.split("\n"),
      license: paragraph.License.split("\n")[0],
    }))
    .filter((credit) => !credit.holders.every((holder) => holder.endsWith("The Sonitap developers")));
}
