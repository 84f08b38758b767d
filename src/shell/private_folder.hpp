#pragma once

// A folder only this user can reach, for files other users must not touch or squat (the
// single-instance socket): `$XDG_RUNTIME_DIR/<name>`, else `/tmp/<name>-<uid>`, else
// `<user cache folder>/<name>`. Each is created with mode 0700 when missing and used only
// when it is a real folder (not a link) owned by this user; a candidate another user holds
// is passed over, so nobody can stop the program by creating it first.

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sonitap::shell {

// The candidates in order of preference, from the environment given (the real one when
// `getenv` is left out).
std::vector<std::filesystem::path> private_folder_candidates(
    std::string_view name, const char* (*getenv)(const char*) = nullptr);

// Makes `folder` (its parent must exist, or is made for the cache candidate) and checks it:
// an error text when it is not a folder of this user's only.
std::variant<std::filesystem::path, std::string> make_private_folder(const std::filesystem::path& folder);

}  // namespace sonitap::shell
