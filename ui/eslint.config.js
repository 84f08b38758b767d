// Keeps the page's imports one way: the page root on top, then the two pages (main window,
// floating keyboard), the shared components, the input routing, and at the bottom the
// sound engine, the visual settings, storage and the bridge client. A folder never imports
// one above it, the two pages never import each other, and no module imports itself back
// through others. Only these rules run here; the type checker does the rest.
import tseslint from "typescript-eslint";
import importPlugin from "eslint-plugin-import";

const layers = [
  ["app"],
  ["main", "overlay"],
  ["visualizer", "controls"],
  ["input"],
  ["audio", "visual"],
  ["shell", "storage"],
];

const above = (index) => layers.slice(0, index).flat().map((folder) => `./${folder}`);
const zones = layers.flatMap((folders, index) =>
  index === 0
    ? []
    : [
        {
          target: folders.map((folder) => `./${folder}`),
          from: above(index),
          message: `${folders.join(" and ")} may not import from a folder above them (${layers
            .slice(0, index)
            .flat()
            .join(", ")}); move what both need down.`,
        },
      ],
);
zones.push(
  { target: "./main", from: "./overlay", message: "The main window and the floating keyboard do not import each other." },
  { target: "./overlay", from: "./main", message: "The main window and the floating keyboard do not import each other." },
);

export default [
  { ignores: ["node_modules/**", "browser-tests/**", "public/**", "sounds/**"] },
  {
    files: ["**/*.ts", "**/*.tsx"],
    languageOptions: { parser: tseslint.parser, parserOptions: { ecmaVersion: "latest", sourceType: "module" } },
    plugins: { import: importPlugin },
    settings: {
      "import/resolver": { typescript: { project: "./tsconfig.json" } },
      "import/parsers": { "@typescript-eslint/parser": [".ts", ".tsx"] },
    },
    rules: {
      "import/no-restricted-paths": ["error", { basePath: import.meta.dirname, zones }],
      "import/no-cycle": ["error", { ignoreExternal: true }],
      // Every visible change goes through the page's frame clock (shell/frameClock.ts).
      "no-restricted-globals": [
        "error",
        { name: "requestAnimationFrame", message: "Draw through the frame clock (shell/frameClock.ts)." },
        { name: "cancelAnimationFrame", message: "Draw through the frame clock (shell/frameClock.ts)." },
      ],
      "no-restricted-properties": [
        "error",
        { object: "window", property: "requestAnimationFrame", message: "Draw through the frame clock (shell/frameClock.ts)." },
      ],
    },
  },
  {
    files: ["shell/frameClock.ts", "**/*.test.ts", "**/*.test.tsx"],
    rules: { "no-restricted-globals": "off", "no-restricted-properties": "off" },
  },
];
