#pragma once

#include "shell/shell.hpp"

namespace sonitap {

// The diagnostic switches of this executable: all off in the product, on in the test build.
shell::DiagnosticOptions diagnostic_options();

}  // namespace sonitap
