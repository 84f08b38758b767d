import { afterEach } from "vitest";
import { cleanup } from "@testing-library/react";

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
