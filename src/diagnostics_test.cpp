// The test build: identical to the product except for what the desktop tests need to see
// and steer.

#include "diagnostics.hpp"

#include <cstdlib>
#include <string_view>
#include <thread>

namespace sonitap {
namespace {

// Page hooks of the test build, ahead of any test script. They stand for a page that is
// busy laying out or painting: the page's main thread does nothing else meanwhile.
//   __sonitapTest.blockPage(ms)        holds the page's main thread for `ms` ms
//   __sonitapTest.busyPage(ms, gapMs)  does so again and again, `gapMs` ms free in between
//   __sonitapTest.calmPage()           ends busyPage
constexpr char kPageHooks[] = R"js(
(() => {
  let timer = null;
  const blockPage = (ms) => {
    const end = performance.now() + ms;
    while (performance.now() < end) {}
  };
  const calmPage = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };
  const busyPage = (ms, gapMs) => {
    calmPage();
    const tick = () => {
      blockPage(ms);
      timer = setTimeout(tick, gapMs);
    };
    timer = setTimeout(tick, 0);
  };
  window.__sonitapTest = { blockPage, busyPage, calmPage };
})();
)js";

}  // namespace

void apply_diagnostics(shell::Configuration& config) {
  shell::DiagnosticOptions& options = config.diagnostics;
  // Page console messages on stderr, as "<url>:<line>:<col>: CONSOLE LOG <text>".
  options.console_to_stderr = true;
  // A script run in every page at document start, after the bridge and the page hooks.
  options.extra_script = kPageHooks;
  if (const char* script = std::getenv("SONITAP_TEST_SCRIPT")) options.extra_script += script;
  // Keeps the single-instance guards of parallel test runs apart.
  if (const char* key = std::getenv("SONITAP_TEST_INSTANCE_KEY")) options.instance_key = key;
  // Holds the program between the exit request and the window teardown, in milliseconds.
  if (const char* hold = std::getenv("SONITAP_TEST_TEARDOWN_HOLD_MS"))
    options.teardown_hold = std::chrono::milliseconds(std::strtol(hold, nullptr, 10));
  // "software" or "accelerated": the web view's rendering path, whatever the machine has,
  // so the benchmarks can measure both on one machine.
  if (const char* path = std::getenv("SONITAP_TEST_RENDERING")) {
    const std::string_view wanted = path;
    if (wanted == "software") options.rendering_path = shell::RenderingPath::Software;
    if (wanted == "accelerated") options.rendering_path = shell::RenderingPath::Accelerated;
  }

  // "sonitapTestEcho": answers the message's JSON (a posted string must hold JSON) from
  // another thread, or refuses it when it is the string "refuse"; "ignore" is dropped
  // unanswered. Exercises late answers of message channels.
  config.channels.push_back(
      {"sonitapTestEcho",
       [](shell::App&, shell::Window&, std::string_view message, shell::Respond respond) {
         std::string text(message);
         if (text == "ignore") return;
         std::thread([text = std::move(text), respond = std::move(respond)] {
           respond(text == "refuse" ? shell::Reply::error("refused") : shell::Reply::value(text));
         }).detach();
       }});
}

}  // namespace sonitap
