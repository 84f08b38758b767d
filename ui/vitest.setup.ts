import { afterEach } from "vitest";
import { cleanup } from "@testing-library/react";
import { frameClock } from "./shell/frameClock";

// jsdom has no blob URLs; the page only mints and revokes them, so stand-ins suffice.
if (typeof URL.createObjectURL !== "function") {
  URL.createObjectURL = () => "blob:stand-in";
  URL.revokeObjectURL = () => {};
}

// Unmount rendered trees and forget stored settings between tests so no test
// sees another's page state.
afterEach(() => {
  cleanup();
  // Fake timers drop the frame a test left waiting; the next test starts with a clock at rest.
  frameClock.reset();
  try {
    window.localStorage.clear();
  } catch {
    /* storage may be stubbed by a test */
  }
});
