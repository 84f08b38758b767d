#include "windows/core_session.hpp"

#include <nlohmann/json.hpp>

namespace sonitap::windows {

std::vector<std::string> split_session(std::string_view text) {
  std::vector<std::string> messages;
  std::string current;
  const auto finish = [&] {
    if (!current.empty()) messages.push_back(std::move(current));
    current.clear();
  };
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) {
      finish();
      continue;
    }
    if (current.empty() && line.front() == '#') continue;
    if (!current.empty()) current += '\n';
    current += line;
  }
  finish();
  return messages;
}

SessionOutcome play_session(audio::HostAudioService& service, const std::vector<std::string>& messages) {
  SessionOutcome outcome;
  for (const std::string& message : messages) {
    const auto reply = service.handle_and_wait(message);
    const std::string_view head = std::string_view(message).substr(0, message.find('\n'));
    const bool table = head.starts_with("keys ");
    if (!reply.ok) {
      // A table names its header only; a failed load names its buffer and path.
      outcome.problems.push_back((table ? std::string("keys") : std::string(head)) + ": " + reply.text);
      continue;
    }
    if (table) {
      outcome.table_accepted = true;
      const auto json = nlohmann::json::parse(reply.text, nullptr, false);
      outcome.engaged = json.is_object() && json.value("engaged", false);
    }
  }
  return outcome;
}

}  // namespace sonitap::windows
