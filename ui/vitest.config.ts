import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import { dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { programVersion } from "./programVersion";
import { programCredits } from "./programCredits";

export default defineConfig({
  root: dirname(fileURLToPath(import.meta.url)),
  plugins: [react()],
  define: {
    __SONITAP_VERSION__: JSON.stringify(programVersion()),
    __SONITAP_CREDITS__: JSON.stringify(programCredits()),
  },
  test: {
    environment: "jsdom",
    include: ["**/*.test.{ts,tsx}"],
    exclude: ["node_modules/**", "browser-tests/**"],
    setupFiles: ["./vitest.setup.ts"],
    restoreMocks: true,
    // The whole suite shares two busy cores with other builds; a slow machine
    // must not turn into a failing test.
    testTimeout: 30_000,
    hookTimeout: 30_000,
    unstubGlobals: true,
  },
});
