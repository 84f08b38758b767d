#include "diagnostics.hpp"

namespace sonitap {

// The product reads no command line and no environment of its own.
shell::DiagnosticOptions diagnostic_options() { return {}; }

}  // namespace sonitap
