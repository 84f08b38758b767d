/// <reference types="vite/client" />

/** The program version from the project's CMakeLists.txt, defined at build time. */
declare const __SONITAP_VERSION__: string;

/** The third-party works the program embeds, from packaging/copyright, defined at build time. */
declare const __SONITAP_CREDITS__: import("./programCredits").ProgramCredit[];

/** The host bridge injected by the desktop shell before any page script runs. */
interface SonitapBridge {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): Promise<number>;
  unlisten(event: string, id: number): void;
  emit(event: string, payload?: unknown): Promise<void>;
}

interface Window {
  __SONITAP__?: SonitapBridge;
  desktopAPI?: import("./shell/desktopAPI").DesktopAPI;
  electronAPI?: import("./shell/desktopAPI").DesktopAPI;
  webkitAudioContext?: typeof AudioContext;
}
