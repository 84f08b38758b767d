#pragma once

// "Start with Desktop": the user's XDG autostart entry for the program, written, removed and
// read back from the file itself, so the switch always shows what the desktop will do.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sonitap::autostart {

// The entry's file name inside the autostart folder.
inline constexpr std::string_view kEntryName = "sonitap.desktop";

// Where the entry lives: $XDG_CONFIG_HOME/autostart/sonitap.desktop, or
// $HOME/.config/autostart/sonitap.desktop when XDG_CONFIG_HOME is unset, empty or relative
// (relative values are invalid by the base directory rules). Null arguments count as unset;
// empty when there is no usable home either.
std::optional<std::filesystem::path> entry_path(const char* xdg_config_home, const char* home);

// The same, from this process's environment (falling back to the password database's home).
std::optional<std::filesystem::path> user_entry_path();

// The running program's own file, to be started at log-in.
std::optional<std::filesystem::path> running_program();

// The entry's text for `program`; empty when the path cannot be written in an Exec line.
std::string entry_text(const std::filesystem::path& program);

// The switch's state after an operation, and the message to show when it failed (then the
// state is what the file says now).
struct Outcome {
  bool enabled = false;
  std::optional<std::string> error;
  bool operator==(const Outcome&) const = default;
};

// On when `entry` is a regular file the desktop would start (not marked Hidden=true).
Outcome read(const std::filesystem::path& entry);

// Writes the entry for `program` (creating the folder), replacing any earlier one in one step.
Outcome enable(const std::filesystem::path& entry, const std::filesystem::path& program);

// Removes the entry; an absent entry is already off.
Outcome disable(const std::filesystem::path& entry);

}  // namespace sonitap::autostart
