#include "capture/input_messages.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "capture/capture_service.hpp"
#include "support/fake_shell.hpp"

namespace sonitap::capture {
namespace {

std::string mouse_json(const GlobalMousePayload& payload) {
  PayloadWriter out;
  write_mouse_payload(out, payload);
  EXPECT_TRUE(out.ok());
  return std::string(out.text());
}

TEST(MousePayload, CoordinatesAlwaysCarryAFraction) {
  struct Case {
    double x, y;
    const char* json;
  };
  const double inf = std::numeric_limits<double>::infinity();
  for (const Case& c : std::vector<Case>{
           {0, 0, R"({"type":"mousemove","x":0.0,"y":0.0})"},
           {-1920, 1079, R"({"type":"mousemove","x":-1920.0,"y":1079.0})"},
           {812.5, 0.25, R"({"type":"mousemove","x":812.5,"y":0.25})"},
           {1e21, 32767, R"({"type":"mousemove","x":1e+21,"y":32767.0})"},
           {std::nan(""), -inf, R"({"type":"mousemove","x":null,"y":null})"},
       }) {
    EXPECT_EQ(mouse_json(GlobalMousePayload::move_message(c.x, c.y)), c.json) << c.x;
  }
}

TEST(MousePayload, WheelAmountIsNeverNegative) {
  EXPECT_EQ(mouse_json(GlobalMousePayload::wheel_message(-273)),
            R"({"type":"wheel","amount":273,"rotation":-273,"direction":-1})");
  // The most negative count cannot be negated; it is clamped instead of overflowing.
  EXPECT_EQ(mouse_json(GlobalMousePayload::wheel_message(std::numeric_limits<std::int64_t>::min())),
            R"({"type":"wheel","amount":9223372036854775807,"rotation":-9223372036854775807,"direction":-1})");
}

TEST(MousePayload, EveryFieldInOrderWhenAllAreSet) {
  GlobalMousePayload all = GlobalMousePayload::wheel_message(2);
  all.button = 255;
  all.x = 1;
  all.y = 2;
  EXPECT_EQ(mouse_json(all),
            R"({"type":"wheel","button":255,"amount":2,"rotation":2,"direction":1,"x":1.0,"y":2.0})");
}

TEST(CaptureState, PayloadAndEventName) {
  testing::FakeApp app;
  EXPECT_TRUE(emit_capture_state(app, false));
  app.refuse_emit = true;
  EXPECT_FALSE(emit_capture_state(app, true));
  EXPECT_EQ(app.events(), (std::vector<testing::EmittedEvent>{
                              {"global-capture-state", R"({"running":false})"},
                              {"global-capture-state", R"({"running":true})"}}));
}

}  // namespace
}  // namespace sonitap::capture
