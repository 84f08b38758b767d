import { afterEach } from "vitest";
import { cleanup } from "@testing-library/react";

// jsdom has no blob URLs; the page only mints and revokes them, so stand-ins suffice.
if (typeof URL.createObjectURL !== "function") {
  URL.createObjectURL = () => "blob:stand-in";
  URL.revokeObjectURL = () => {};
}

// Unmount rendered trees and forget stored settings between tests so no test
// sees another's page state.
afterEach(() => {
  cleanup();
  try {
    window.localStorage.clear();
  } catch {
    /* storage may be stubbed by a test */
  }
});
