// sonitap-core.exe: Sonitap's host on Windows without its window. Starts the low-level
// hook listener and the WASAPI output, plays a key-sound session (the built-in default
// profile's, or one given with --key-table FILE) and sounds keys and clicks the moment the
// hooks see them, as the host does on Linux. A second start hands over to the running one.

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app_state.hpp"
#include "audio/output/windows/wasapi_output.hpp"
#include "audio/service/host_audio_service.hpp"
#include "capture/capture_service.hpp"
#include "capture/listener.hpp"
#include "command_line.hpp"
#include "keys/web_key_codes.hpp"
#include "packs/pack_store.hpp"
#include "project.hpp"
#include "shell/windows/named_mutex_instance.hpp"
#include "windows/core_app.hpp"
#include "windows/core_session.hpp"
#include "windows/default_session.hpp"
#include "windows/served_files.hpp"

namespace {

using namespace sonitap;

constexpr std::wstring_view kInstanceKey = L"Sonitap.Core";
constexpr std::uintmax_t kMaxSoundFile = 64u << 20;
constexpr std::uintmax_t kMaxSessionFile = 16u << 20;

std::string utf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(std::size_t(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

std::optional<std::uint16_t> virtual_key(std::string_view code) {
  for (const auto& [vk, web] : keys::KEY_CODE_TABLE)
    if (web == code) return vk;
  return std::nullopt;
}

std::filesystem::path program_folder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  return std::filesystem::path(path).parent_path();
}

// The options of the core itself; the rest is the program's common command line.
struct CoreOptions {
  std::optional<std::filesystem::path> key_table;
  std::optional<std::filesystem::path> sounds;
  std::vector<std::string> rest;
  std::string error;
};

CoreOptions read_options(int argc, wchar_t** argv) {
  CoreOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::wstring_view argument = argv[i];
    std::optional<std::filesystem::path>* target = argument == L"--key-table" ? &options.key_table
                                                  : argument == L"--sounds"   ? &options.sounds
                                                                              : nullptr;
    if (target == nullptr) {
      options.rest.push_back(utf8(argument));
      continue;
    }
    if (i + 1 >= argc) {
      options.error = utf8(argument) + " needs a file or folder";
      return options;
    }
    *target = std::filesystem::path(argv[++i]);
  }
  return options;
}

constexpr char kUsage[] =
    "Usage: sonitap-core [--key-table FILE] [--sounds FOLDER] [OPTION]\n"
    "Sonitap without its window: sounds every key and click system-wide.\n"
    "\n"
    "  --key-table FILE  play this key-sound session (the audio protocol's messages,\n"
    "                    separated by empty lines) instead of the default profile's\n"
    "  --sounds FOLDER   the sound library (default: the sounds folder beside the program)\n"
    "  --mute, --unmute, --toggle-mute   tell the running sonitap-core\n"
    "  -h, --help        print this help and exit\n"
    "  -v, --version     print the version and exit\n";

// Ctrl+C, closing the console, logging off: the message loop ends.
DWORD g_main_thread = 0;
BOOL WINAPI stop_on_console_event(DWORD) {
  PostThreadMessageW(g_main_thread, WM_QUIT, 0, 0);
  return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const CoreOptions options = read_options(argc, argv);
  std::vector<std::string_view> rest(options.rest.begin(), options.rest.end());
  const CommandLine command_line = parse_command_line(rest);
  if (!options.error.empty() || command_line.action == CommandLine::Action::Fail) {
    std::fprintf(stderr, "sonitap-core: %s\n%s", options.error.empty() ? command_line.error.c_str() : options.error.c_str(),
                 kUsage);
    return 2;
  }
  if (command_line.action == CommandLine::Action::Help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (command_line.action == CommandLine::Action::Version) {
    std::printf("sonitap-core %.*s\n", int(kVersion.size()), kVersion.data());
    return 0;
  }
  const std::string hand_over(hand_over_message(command_line));
  if (command_line.mute_request) {
    const auto sent = shell::windows::NamedMutexInstance::send_to_running(kInstanceKey, hand_over);
    if (std::holds_alternative<shell::windows::NamedMutexInstance::HandedOver>(sent)) return 0;
    std::fputs("sonitap-core: Sonitap is not running, so there is nothing to mute or unmute\n", stderr);
    return 1;
  }

  // The session first: a bad file is reported before anything starts.
  std::string session_text(windows::kDefaultSession);
  if (options.key_table) {
    std::error_code error;
    const auto size = std::filesystem::file_size(*options.key_table, error);
    std::ifstream in(*options.key_table, std::ios::binary);
    if (error || size > kMaxSessionFile || !in) {
      std::fprintf(stderr, "sonitap-core: cannot read the key table %s\n", options.key_table->string().c_str());
      return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    session_text = text.str();
  }

  windows::CoreApp app;
  g_main_thread = GetCurrentThreadId();
  auto state = std::make_shared<AppState>();
  auto acquired = shell::windows::NamedMutexInstance::acquire(kInstanceKey, hand_over, [state](std::string message) {
    const HandOver request = read_hand_over(message);
    if (!request.mute_request) return;
    const bool muted = *request.mute_request == MuteRequest::Mute     ? true
                       : *request.mute_request == MuteRequest::Unmute ? false
                                                                      : !state->soundMuted.load();
    state->soundMuted.store(muted);
    std::printf("sonitap-core: %s\n", muted ? "muted" : "sounding");
    std::fflush(stdout);
  });
  if (std::holds_alternative<shell::windows::NamedMutexInstance::HandedOver>(acquired)) return 0;
  if (auto* error = std::get_if<shell::windows::NamedMutexInstance::Error>(&acquired)) {
    std::fprintf(stderr, "sonitap-core: %s\n", error->message.c_str());
    return 1;
  }

  // Rendering at the engine's own rate lets the output use the smallest period.
  const double engine_rate = audio::WasapiOutput::engine_sample_rate();
  const double rate = engine_rate >= 8000 ? engine_rate : 48000;
  const windows::ServedFolders folders{options.sounds.value_or(program_folder() / L"sounds"),
                                       packs::default_packs_root()};
  // Live as long as the process: the listener and output threads use them until the end.
  auto* keys = new audio::KeySoundInput;
  auto output = std::make_unique<audio::WasapiOutput>();
  const audio::WasapiOutput* wasapi = output.get();
  auto* service = new audio::HostAudioService(
      [folders](std::string_view path) { return windows::read_served_file(folders, path, kMaxSoundFile); },
      std::move(output), rate, keys, &virtual_key);

  const auto outcome = windows::play_session(*service, windows::split_session(session_text));
  for (const std::string& problem : outcome.problems) std::fprintf(stderr, "sonitap-core: %s\n", problem.c_str());
  if (!outcome.table_accepted) {
    std::fputs("sonitap-core: the session sets no key sound table\n", stderr);
    return 1;
  }
  capture::start_capture_service(app, state, capture::make_platform_listener(state), keys, nullptr);
  SetConsoleCtrlHandler(stop_on_console_event, TRUE);
  std::printf("sonitap-core: %s at %.0f Hz (%s, period %zu frames, %s)\n",
              outcome.engaged ? "playing key sounds" : "not playing (no output)", rate,
              wasapi->low_latency_client() ? "IAudioClient3" : "IAudioClient", wasapi->period_frames(),
              wasapi->pro_audio_thread() ? "Pro Audio thread" : "normal thread");
  std::fflush(stdout);
  const int code = app.run();
  std::fflush(stdout);
  std::fflush(stderr);
  // The listener thread is never joined; leave without running static destructors.
  std::_Exit(code);
}
