#pragma once

// What one sound pack may hold. Each is checked before the work it bounds: sizes and counts
// from the folder or the .zip's directory before anything is copied or inflated, lengths
// from each audio file's header before it is decoded.

#include <cstddef>
#include <cstdint>

namespace sonitap::packs {

inline constexpr std::uintmax_t kMaxFileBytes = 50u * 1024 * 1024;   // one file
inline constexpr std::uintmax_t kMaxPackBytes = 200u * 1024 * 1024;  // all installed files together
inline constexpr std::size_t kMaxEntries = 5000;     // files and folders in a .zip or folder
inline constexpr std::size_t kMaxNesting = 8;        // folders inside folders
inline constexpr double kMaxPackAudioSeconds = 600;  // decoded audio of every file together
inline constexpr double kMaxSliceMs = 3600.0 * 1000;  // where a slice starts, and how long it lasts
inline constexpr std::uintmax_t kMaxIconBytes = 1u * 1024 * 1024;

}  // namespace sonitap::packs
