#include "diagnostics.hpp"

namespace sonitap {

// The product reads no command line and no environment of its own.
void apply_diagnostics(shell::Configuration&) {}

}  // namespace sonitap
