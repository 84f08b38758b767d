#include "bridge/contract.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app_state.hpp"
#include "capture/input_messages.hpp"
#include "commands.hpp"
#include "fake_shell.hpp"
#include "mute_switch.hpp"

namespace sonitap {
namespace {

using testing::EmittedEvent;
using testing::FakeApp;

TEST(BridgeContract, EveryCommandHasAHandlerAndEveryHandlerIsInTheContract) {
  const BridgeContract& contract = bridge_contract();
  std::set<std::string> defined, handled;
  for (const ContractCommand& command : contract.commands) defined.insert(command.name);
  for (std::string_view name : command_handler_names()) handled.insert(std::string(name));
  EXPECT_EQ(defined, handled);
}

TEST(BridgeContract, EventsTheHostEmitsFitTheirDefinition) {
  FakeApp app;
  AppState state;
  run_command(app, app.main(), &state, "window_minimize", "{}");
  run_command(app, app.main(), &state, "window_toggle_maximize", "{}");
  run_command(app, app.main(), &state, "set_global_capture", R"({"enabled":false})");
  capture::emit_key_event(app, capture::KeyMessageType::KeyDown, 'A', true);
  capture::emit_key_event(app, capture::KeyMessageType::KeyUp, 'A');
  capture::emit_mouse_event(app, capture::GlobalMousePayload::button_message(capture::MouseMessageType::MouseDown,
                                                                             capture::InputEvent::Button::Left));
  MuteSwitch mute(state);
  app.emit(kMuteStateEvent, mute.state_json(true));

  const auto events = app.events();
  ASSERT_GE(events.size(), 6u);
  for (const EmittedEvent& event : events) {
    const ContractEvent* defined = bridge_contract().event(event.name);
    ASSERT_NE(defined, nullptr) << event.name;
    EXPECT_EQ(defined->from, "host") << event.name;
    EXPECT_EQ(payload_problems(*defined, event.payload), std::vector<std::string>{}) << event.name << " " << event.payload;
  }
}

TEST(BridgeContract, PayloadProblemsNameEachField) {
  const ContractEvent event{"x", "host", {{"a", "boolean", false}, {"b", "number", true}}};
  struct Case {
    const char* payload;
    std::vector<std::string> problems;
  };
  for (const Case& c : std::vector<Case>{
           {R"({"a":true})", {}},
           {R"({"a":false,"b":2})", {}},
           {R"({"b":2})", {"\"a\" is missing"}},
           {R"({"a":1})", {"\"a\" is not of type boolean"}},
           {R"({"a":true,"c":0})", {"\"c\" is not a field of \"x\""}},
           {"[]", {"the payload of \"x\" is not a JSON object"}},
       })
    EXPECT_EQ(payload_problems(event, c.payload), c.problems) << c.payload;
}

TEST(BridgeContract, AContractThatDoesNotReadIsRefusedWithItsProblem) {
  struct Case {
    const char* text;
    const char* problem;
  };
  for (const Case& c : std::vector<Case>{
           {"[]", "not a JSON object"},
           {R"({"listLimit":9,"commands":[{"name":"a"},{"name":"a"}],"events":[]})", "command \"a\" appears twice"},
           {R"({"listLimit":9,"commands":[{"name":"a","argument":{"name":"x","kind":"number"}}],"events":[]})",
            "unknown argument kind \"number\""},
           {R"({"listLimit":9,"commands":[],"events":[{"name":"e","from":"page","fields":{"f":"date"}}]})",
            "field \"f\" of \"e\" has an unknown type"},
           {R"({"listLimit":9,"commands":[],"events":[{"name":"e","from":"elsewhere","fields":{}}]})",
            "comes from neither"},
           {R"({"listLimit":9,"commands":[]})", "does not read"},
           {R"({"commands":[],"events":[]})", "does not read"},
           {R"({"listLimit":0,"commands":[],"events":[]})", "listLimit is 0"},
       }) {
    try {
      parse_bridge_contract(c.text);
      ADD_FAILURE() << c.text;
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(c.problem), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace sonitap
