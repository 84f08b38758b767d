#pragma once

#include "shell/shell.hpp"

namespace sonitap {

// The diagnostic additions of this executable: none in the product, in the test build the
// switches and the echo channel the desktop tests use.
void apply_diagnostics(shell::Configuration& config);

}  // namespace sonitap
