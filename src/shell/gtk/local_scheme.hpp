#pragma once

// The local scheme the pages load from (sonitap://app/...), answered from memory.

#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string_view>

#include "shell/shell.hpp"

namespace sonitap::shell {

inline constexpr char kLocalScheme[] = "sonitap";
inline constexpr char kLocalOrigin[] = "sonitap://app/";

using AssetSource = std::function<std::optional<Asset>(std::string_view request_path)>;

// Serves `assets` (which must outlive `context`) under the local scheme; a path it does not
// know is answered "not found".
void register_local_scheme(WebKitWebContext* context, const AssetSource& assets);

}  // namespace sonitap::shell
