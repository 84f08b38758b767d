// Sonitap: typing turned into sound. Starts the shell with both windows, the command table
// and the capture service; a second start hands over to the running instance.

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app_config.hpp"
#include "app_state.hpp"
#include "capture/capture_service.hpp"
#include "capture/listener.hpp"
#include "diagnostics.hpp"
#include "embedded_files.hpp"
#include "shell/shell.hpp"

int main() {
  using namespace sonitap;
  auto state = std::make_shared<AppState>();

  const CaptureStarter start_capture = [](shell::App& app, SharedAppState shared) {
    capture::start_capture_service(app, std::move(shared), capture::make_platform_listener());
  };
#ifdef SONITAP_DEV_SERVER
  const embedded::Table* pages = nullptr;
#else
  const embedded::Table* pages = &embedded::table();
#endif
  shell::Configuration config = make_configuration(state, start_capture, pages);
  apply_diagnostics(config);

  const shell::RunResult result = shell::run(std::move(config));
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
