// Sonitap: typing turned into sound. Reads the command line, then starts the shell with both
// windows, the command table, the capture service, the desktop controls and the native
// audio facility; a second start hands over to the running instance.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <nlohmann/json.hpp>
#include <vector>

#include "app_config.hpp"
#include "app_state.hpp"
#include "bridge/event_names.hpp"
#include "command_line.hpp"
#include "desktop_controls.hpp"
#include "audio/service/host_audio_service.hpp"
#include "audio/output/pulse_output.hpp"
#include "capture/capture_service.hpp"
#include "keys/web_key_codes.hpp"
#include "capture/listener.hpp"
#include "diagnostics.hpp"
#include "embedded_files.hpp"
#include "packs/pack_library.hpp"
#include "recording/pack_recorder.hpp"
#include "recording/recording_tap.hpp"
#include "shell/file_drop.hpp"
#include "shell/folder_watch.hpp"
#include "shell/file_chooser.hpp"
#include "shell/shell.hpp"
#include "sound_card.hpp"

namespace {

using namespace sonitap;

constexpr char kAudioChannel[] = "sonitapAudio";

// The page's sound output, played natively: created by the setup step (a second start never
// gets that far) and kept until the process ends.
struct HostAudio {
  // The listener hands key sounds in here from the start; they play once the page has sent
  // its key sound table and the output runs.
  audio::KeySoundInput keys;
  std::unique_ptr<audio::HostAudioService> service;

  // The page names keys by web key code, the listener by virtual-key code.
  static std::optional<std::uint16_t> virtual_key(std::string_view code) {
    for (const auto& [vk, web] : keys::KEY_CODE_TABLE)
      if (web == code) return vk;
    return std::nullopt;
  }

  void start(shell::App& app, const embedded::Table* pages, const PackLibrary* packs) {
    // Sound files come straight from the embedded table, by exact path, and pack files from
    // the packs folder; called on the decoding thread, which both allow.
    auto loader = [pages, packs](std::string_view path) -> std::optional<std::vector<std::uint8_t>> {
      if (PackLibrary::serves(path)) return packs->read(path);
      const embedded::Entry* entry = pages ? embedded::find(*pages, path) : nullptr;
      if (!entry) return std::nullopt;
      auto body = embedded::read(*pages, *entry);
      if (!body) return std::nullopt;
      return std::vector<std::uint8_t>(body->begin(), body->end());
    };
    service = std::make_unique<audio::HostAudioService>(std::move(loader), std::make_unique<audio::PulseOutput>(),
                                                    44100, &keys, &HostAudio::virtual_key);
    // Tells the page when the output drops out by itself, so it asks to resume.
    service->set_state_listener([&app](std::string_view state) {
      app.emit(kNativeAudioStateEvent, nlohmann::json{{"state", state}}.dump());
    });
    // Sinks come and go, and the stream moves: the SETTINGS row and its note follow.
    service->set_devices_listener([&app](std::string json) { app.emit(kOutputDevicesChangedEvent, json); });
  }

  shell::Channel channel() {
    return {kAudioChannel,
            [this](shell::App&, shell::Window&, std::string_view message, shell::Respond respond) {
              if (!service) return respond(shell::Reply::error("audio is not available"));
              service->handle(message,
                              [respond = std::move(respond)](audio::HostAudioService::Reply r) {
                                respond(r.ok ? shell::Reply::value(std::move(r.text))
                                             : shell::Reply::error(std::move(r.text)));
                              });
            }};
  }
};

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + std::min(argc, 1), argv + argc);
  const CommandLine command_line = parse_command_line(arguments);
  switch (command_line.action) {
    case CommandLine::Action::Help:
      std::fputs(usage_text().c_str(), stdout);
      return 0;
    case CommandLine::Action::Version:
      std::printf("sonitap %.*s\n", static_cast<int>(kVersion.size()), kVersion.data());
      return 0;
    case CommandLine::Action::Fail:
      std::fprintf(stderr, "sonitap: %s\n%s", command_line.error.c_str(), usage_text().c_str());
      return 2;
    case CommandLine::Action::Run:
      break;
  }

  quiet_web_view_sound_libraries();
  auto state = std::make_shared<AppState>();
  // Live as long as the process: the listener and audio threads may use them until the end.
  auto* sound = new HostAudio;
  auto* controls = new DesktopControls(*state);

  // The pack recorder hears every event the listener delivers and keeps the key sounds
  // quiet while it records.
  auto* tap = new recording::RecordingTap(&sound->keys);

  const CaptureStarter start_capture = [tap, controls](shell::App& app, SharedAppState shared) {
    auto listener = tap->listen_through(capture::make_platform_listener(shared));
    capture::start_capture_service(app, std::move(shared), std::move(listener), tap, &controls->shortcut());
  };
#ifdef SONITAP_DEV_SERVER
  const embedded::Table* pages = nullptr;
#else
  const embedded::Table* pages = &embedded::table();
#endif
  // The user's sound packs, chosen with the desktop's file chooser: a pack's .zip, or the
  // config.json in its folder (a file chooser picks files).
  auto choose_pack = [](shell::Window& parent, std::function<void(std::optional<std::string>)> done) {
    shell::choose_file(parent,
                       {"Import sound pack", "Sound packs (.zip or config.json)", {"*.zip", "*.ZIP", "config.json"}},
                       std::move(done));
  };
  auto save_pack = [](shell::Window& parent, const std::string& file_name,
                      std::function<void(std::optional<std::string>)> done) {
    shell::choose_save_file(parent, {"Export sound pack", file_name, "Sound packs (.zip)", {"*.zip"}}, std::move(done));
  };
  auto* pack_library = new PackLibrary(packs::PackStore(packs::default_packs_root()), choose_pack, save_pack);
  auto* recorder = new PackRecorder(*tap, *pack_library, [controls](bool open) { controls->set_recording(open); });
  shell::Configuration config =
      make_configuration(state, start_capture, pages, {pack_library, controls, recorder, command_line.hidden});
  config.hand_over_message = hand_over_message(command_line);
  config.hand_over_only = command_line.mute_request.has_value();

  config.channels.push_back(sound->channel());
  config.setup = [host_setup = std::move(config.setup), sound, pages, pack_library](shell::App& app) {
    host_setup(app);
    pack_library->start(app);
    sound->start(app, pages, pack_library);
    // A pack dropped onto the main window imports as IMPORT PACK does; packs copied into
    // or deleted from the packs folder by hand show up at once.
    if (shell::Window* main_window = app.window(shell::kMainWindow)) {
      shell::accept_file_drops(*main_window, [&app, pack_library](std::vector<std::string> paths) {
        pack_library->import_dropped(app, paths);
      });
    }
    shell::watch_folder(pack_library->root().string(), [&app, pack_library] { pack_library->refresh(app); });
  };
  apply_diagnostics(config);

  const shell::RunResult result = shell::run(std::move(config));
  if (result.not_running) {
    std::fputs("sonitap: Sonitap is not running, so there is nothing to mute or unmute\n", stderr);
    return 1;
  }
  if (result.error) {
    std::fprintf(stderr, "error while running Sonitap: %s\n", result.error->c_str());
    return 1;
  }
  // Leave without running static destructors: the listener thread is never joined and
  // may still be inside the shell when the main thread gets here.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(result.exit_code);
}
