// Prints the contrast figures of docs/accessibility.md: `npm run contrast-table`.
import { PAGE_PAIRS, ratioOf, themePairs, type ContrastPair } from "../visual/contrastFigures";
import { contrastRatio } from "../visual/contrast";

const row = (theme: string, pair: ContrastPair) => {
  const before = pair.was ? `${pair.was}: ${contrastRatio(pair.was, pair.background).toFixed(2)}` : "";
  return `| ${theme} | ${pair.what} | ${pair.foreground} on ${pair.background} | ${ratioOf(pair).toFixed(2)} | ${pair.target} | ${before} |`;
};

console.log("| Theme | Text or part | Colours | Ratio | Needs | Before |");
console.log("|---|---|---|---|---|---|");
for (const pair of PAGE_PAIRS) console.log(row("every theme", pair));
for (const { theme, pairs } of themePairs()) for (const pair of pairs) console.log(row(theme, pair));
