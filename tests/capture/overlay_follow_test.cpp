// The floating keyboard's window follows the pointer through the main thread, one queued move
// at a time.
#include "capture/overlay_follow.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <utility>

#include "capture/capture_service.hpp"
#include "support/fake_shell.hpp"

namespace sonitap::capture {
namespace {

using testing::FakeApp;

InputEvent move(double x, double y) { return {.kind = InputEvent::Kind::MouseMove, .x = x, .y = y}; }

TEST(OverlayFollow, MovesQueuedWhileQueuedMergeIntoTheLatest) {
  FakeApp app;
  app.hold_posted = true;
  AppState state;
  state.miniKeyboardOverlayVisible = true;

  for (double x : {100.0, 200.0, 300.5}) handle_input_event(app, state, move(x, 400));
  EXPECT_EQ(app.posted, 1);
  EXPECT_FALSE(app.overlay().position);

  app.run_posted();
  EXPECT_EQ(app.overlay().position, (std::pair{300 + 24 - 56, 400 + 24 - 56}));

  handle_input_event(app, state, move(500, 500));  // the next move queues again
  EXPECT_EQ(app.posted, 2);
  app.run_posted();
  EXPECT_EQ(app.overlay().position, (std::pair{500 + 24 - 56, 500 + 24 - 56}));
}

TEST(OverlayFollow, HiddenKeyboardOnlyRemembersThePointerAndShowsBesideIt) {
  FakeApp app;
  AppState state;
  state.globalCapture = false;  // following does not depend on the capture switch

  handle_input_event(app, state, move(700, 300));
  EXPECT_EQ(app.posted, 0);
  EXPECT_FALSE(app.overlay().position);

  place_overlay(app, state);
  EXPECT_EQ(app.overlay().position, (std::pair{700 + 24 - 56, 300 + 24 - 56}));
}

TEST(OverlayFollow, BeforeAnyMoveOrWithBadCoordinatesRestsAtTheCorner) {
  FakeApp app;
  AppState state;
  place_overlay(app, state);
  EXPECT_EQ(app.overlay().position, (std::pair{20 - 56, 20 - 56}));

  for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -1e300}) {
    app.overlay().position.reset();
    follow_pointer(app, state, bad, bad);
    place_overlay(app, state);
    EXPECT_EQ(app.overlay().position, (std::pair{20 - 56, 20 - 56})) << bad;
  }
}

TEST(OverlayFollow, NoOverlayWindowOrNoMonitorMovesNothing) {
  FakeApp without(true, false);
  AppState state;
  state.miniKeyboardOverlayVisible = true;
  follow_pointer(without, state, 10, 10);  // nothing to move, nothing fails
  FakeApp app;
  app.overlay().fail = true;
  place_overlay(app, state);
  EXPECT_FALSE(app.overlay().position);
}

// The listener thread moves the pointer while the main thread places the window: the window
// ends beside the last position, whatever the two threads' timing.
TEST(OverlayFollow, ListenerMovesWhileTheMainThreadPlacesEndBesideTheLastPosition) {
  FakeApp app;
  app.hold_posted = true;
  AppState state;
  state.miniKeyboardOverlayVisible = true;
  std::atomic<bool> done{false};
  std::thread listener([&] {
    for (int x = 0; x <= 1000; ++x) handle_input_event(app, state, move(x, 300));
    done = true;
  });
  while (!done) app.run_posted();
  listener.join();
  while (app.run_posted() > 0) {
  }
  EXPECT_EQ(app.overlay().position, (std::pair{1000 + 24 - 56, 300 + 24 - 56}));
}

}  // namespace
}  // namespace sonitap::capture
