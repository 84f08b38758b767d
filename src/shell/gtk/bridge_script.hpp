#pragma once

namespace sonitap::shell {

// bridge.js, compiled in at build time.
extern const char kBridgeScript[];

}  // namespace sonitap::shell
