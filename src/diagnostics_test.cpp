// The test build: identical to the product except for what the desktop tests need to see
// and steer.

#include <cstdlib>

#include "diagnostics.hpp"

namespace sonitap {

shell::DiagnosticOptions diagnostic_options() {
  shell::DiagnosticOptions options;
  // Page console messages on stderr, as "<url>:<line>:<col>: CONSOLE LOG <text>".
  options.console_to_stderr = true;
  // A script run in every page at document start, after the bridge.
  if (const char* script = std::getenv("SONITAP_TEST_SCRIPT")) options.extra_script = script;
  // Keeps the single-instance guards of parallel test runs apart.
  if (const char* key = std::getenv("SONITAP_TEST_INSTANCE_KEY")) options.instance_key = key;
  return options;
}

}  // namespace sonitap
