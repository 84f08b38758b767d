import { defineConfig, type Plugin } from "vite";
import react from "@vitejs/plugin-react";
import { createReadStream, existsSync, statSync, cpSync, copyFileSync, mkdirSync, rmSync } from "node:fs";
import { dirname, extname, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";
import { programVersion } from "./programVersion";
import { programCredits } from "./programCredits";

const uiRoot = dirname(fileURLToPath(import.meta.url));
const outDir = resolve(uiRoot, "../out");
const soundsDir = resolve(uiRoot, "sounds");

const SOUND_TYPES: Record<string, string> = {
  ".wav": "audio/wav",
  ".mp3": "audio/mpeg",
  ".ogg": "audio/ogg",
  ".md": "text/markdown; charset=utf-8",
};

/**
 * The sound library lives in ui/sounds/ (generated and committed separately from
 * ui/public/), so it is copied into the build output and served by the dev
 * server under the same /sounds/ address the host uses.
 */
function soundLibrary(): Plugin {
  let buildOut = outDir;
  return {
    name: "sonitap-sound-library",
    configResolved(config) {
      buildOut = resolve(config.root, config.build.outDir);
    },
    configureServer(server) {
      server.middlewares.use("/sounds", (req, res, next) => {
        const urlPath = decodeURIComponent((req.url ?? "/").split("?")[0]);
        const file = resolve(soundsDir, "." + urlPath);
        // Refuse anything that escapes the library folder ("..", encoded or not).
        if (file !== soundsDir && !file.startsWith(soundsDir + sep)) return next();
        if (!existsSync(file) || !statSync(file).isFile()) return next();
        res.setHeader("Content-Type", SOUND_TYPES[extname(file).toLowerCase()] ?? "application/octet-stream");
        createReadStream(file).pipe(res);
      });
    },
    closeBundle() {
      // ui/public/.gitkeep only keeps the folder in git; it is not page content.
      rmSync(resolve(buildOut, ".gitkeep"), { force: true });
      if (existsSync(soundsDir)) {
        cpSync(soundsDir, resolve(buildOut, "sounds"), { recursive: true });
      }
      // The not-found page is also reachable as /404/ (same bytes).
      const notFound = resolve(buildOut, "404.html");
      if (existsSync(notFound)) {
        mkdirSync(resolve(buildOut, "404"), { recursive: true });
        copyFileSync(notFound, resolve(buildOut, "404", "index.html"));
      }
    },
  };
}

export default defineConfig({
  root: uiRoot,
  base: "/",
  publicDir: resolve(uiRoot, "public"),
  plugins: [react(), soundLibrary()],
  define: {
    __SONITAP_VERSION__: JSON.stringify(programVersion()),
    __SONITAP_CREDITS__: JSON.stringify(programCredits()),
  },
  server: { port: 3000, strictPort: true },
  build: {
    outDir,
    emptyOutDir: true,
    rollupOptions: {
      input: {
        main: resolve(uiRoot, "index.html"),
        miniKeyboardOverlay: resolve(uiRoot, "mini-keyboard-overlay/index.html"),
        notFound: resolve(uiRoot, "404.html"),
      },
    },
  },
});
