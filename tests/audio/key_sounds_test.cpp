// The input the host plays itself: the table the page sends, the rules that decide whether an
// event sounds, and the voices that start in the first render step after it.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <map>
#include <string>
#include <vector>

#include "audio/service/host_audio_service.hpp"
#include "audio/service/base64.hpp"
#include "audio/key_sounds/key_voice_node.hpp"
#include "audio/output/null_output.hpp"

namespace sonitap::audio {
namespace {

using Event = capture::InputEvent;
using Kind = Event::Kind;

Event key(Kind kind, std::uint16_t vk) { return {.kind = kind, .virtual_key = vk}; }
Event button(Event::Button b, Kind kind = Kind::ButtonPress) { return {.kind = kind, .button = b}; }
Event button_up(Event::Button b) { return button(b, Kind::ButtonRelease); }
Event wheel(std::int64_t dy) { return {.kind = Kind::Wheel, .delta_y = dy}; }

constexpr std::uint16_t kA = 0x41, kB = 0x42;

// A constant-level page-made sample: its level shows which buffer a voice plays.
std::string upload(std::uint32_t id, float level, std::size_t frames = 2205) {
  std::vector<float> samples(frames, level);
  const auto* p = reinterpret_cast<const std::uint8_t*>(samples.data());
  return "upload " + std::to_string(id) + " 1 " + std::to_string(frames) + " 44100 " +
         base64_encode(p, samples.size() * sizeof(float));
}

// The page's graph (master 2 -> out) with two samples and a fallback tone.
struct Rig {
  NullOutput* output = nullptr;
  std::unique_ptr<HostAudioService> service;

  Rig() {
    auto out = std::make_unique<NullOutput>();
    output = out.get();
    service = std::make_unique<HostAudioService>(
        [](std::string_view) { return std::nullopt; }, std::move(out), 44100, nullptr,
        [](std::string_view code) -> std::optional<std::uint16_t> {
          static const std::map<std::string_view, std::uint16_t> codes{{"KeyA", kA}, {"KeyB", kB}};
          auto it = codes.find(code);
          return it == codes.end() ? std::nullopt : std::optional(it->second);
        });
    EXPECT_TRUE(send("open").ok);
    EXPECT_TRUE(send("create 2 gain\nset 2 gain 1\nconnect 2 0").ok);
    EXPECT_TRUE(send(upload(20, 0.3f) + "\n" + upload(21, 0.2f) + "\ntone 30 square 800 0.15 0.03").ok);
  }
  HostAudioService::Reply send(std::string_view m) { return service->handle_and_wait(m); }
  std::vector<float> render(std::size_t frames) { return output->pull(frames); }
  std::uint64_t voices() {
    return service->with_engine([](HostAudioEngine& e) { return e.key_voices() ? e.key_voices()->voices_started() : 0; });
  }
  bool sound(const Event& e, bool silent = false) { return service->key_sound_input().sound(e, silent); }
};

// KeyA plays buffer 20 centred, KeyB only a missing buffer (so its tone); both mouse buttons
// and the wheel play buffer 21.
std::string table(const char* enabled = "1", const char* capture = "1", const char* wheel_ms = "35") {
  return std::string("keys 2 ") + enabled + " " + capture + " " + wheel_ms +
         "\nsound 1 any 20\nsound 2 any 99\nsound 3 any 21"
         "\nkey KeyA 1 1 0 - 0 1 0 30 -"
         "\nkey KeyB 1 1 0 - 0 2 0 30 -"
         "\nkey KeyZ 1 1 0 - 0 1 0 30 -"  // a code this host never reports
         "\nmouse left 1 1 0 - 0 3 0 0 -\nmouse right 1 1 0 - 0 3 0 0 -"
         "\nmouse scroll-up 1 1 0 - 0 3 0 0 -\nmouse scroll-down 1 1 0 - 0 3 0 0 -";
}

// As table(), with a pack's shape for KeyA and the left button: buffer 20 as a press,
// buffer 21 as its release; the right button has no release.
std::string table_with_release() {
  return "keys 2 1 1 35\nsound 1 other 20\nsound 2 other 21\nkey KeyA 1 1 0 - 0 1 2 0 -"
         "\nmouse left 1 1 0 - 0 1 2 0 -\nmouse right 1 1 0 - 0 1 0 0 -";
}

struct PlayCase {
  const char* name;
  std::string table;  // empty: none sent
  bool suspend;
  std::vector<Event> events;
  bool taken;                // what the listener is told for every event
  std::uint64_t voices;      // voices started
  float peak;                // loudest left sample of the first two render steps

  friend void PrintTo(const PlayCase& c, std::ostream* os) { *os << c.name; }
};

class KeySoundRulesTest : public ::testing::TestWithParam<PlayCase> {};

TEST_P(KeySoundRulesTest, DecideWhatSounds) {
  const PlayCase& c = GetParam();
  Rig rig;
  if (!c.table.empty()) ASSERT_TRUE(rig.send(c.table).ok);
  if (c.suspend) ASSERT_TRUE(rig.send("suspend").ok);
  for (const Event& e : c.events) EXPECT_EQ(rig.sound(e), c.taken);
  const auto out = rig.render(256);
  EXPECT_EQ(rig.voices(), c.voices);
  float peak = 0;
  for (std::size_t i = 0; i < out.size(); i += 2) peak = std::max(peak, std::fabs(out[i]));
  EXPECT_NEAR(peak, c.peak, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeySoundRulesTest,
    ::testing::Values(
        PlayCase{"KeyPressSoundsAtOnce", table(), false, {key(Kind::KeyPress, kA)}, true, 1, 0.3f},
        PlayCase{"HeldKeyDoesNotSoundAgain", table(), false,
                 {key(Kind::KeyPress, kA), key(Kind::KeyPress, kA), key(Kind::KeyPress, kA)}, true, 1, 0.3f},
        PlayCase{"ReleasedKeySoundsAgain", table(), false,
                 {key(Kind::KeyPress, kA), key(Kind::KeyRelease, kA), key(Kind::KeyPress, kA)}, true, 2, 0.6f},
        PlayCase{"WheelIsThrottled", table(), false, {wheel(1), wheel(-1), wheel(1)}, true, 1, 0.2f},
        PlayCase{"WheelWithoutThrottle", table("1", "1", "0"), false, {wheel(1), wheel(-1)}, true, 2, 0.4f},
        PlayCase{"LeftAndRightButtonsSound", table(), false,
                 {button(Event::Button::Left), button(Event::Button::Right)}, true, 2, 0.4f},
        PlayCase{"MiddleButtonIsSilent", table(), false, {button(Event::Button::Middle)}, true, 0, 0},
        PlayCase{"SoundOffPlaysNothing", table("0"), false,
                 {key(Kind::KeyPress, kA), button(Event::Button::Left)}, true, 0, 0},
        PlayCase{"CaptureOffLeavesInputToThePage", table("1", "0"), false, {key(Kind::KeyPress, kA)}, false, 0, 0},
        PlayCase{"NoTableYetLeavesInputToThePage", "", false, {key(Kind::KeyPress, kA)}, false, 0, 0},
        PlayCase{"SuspendedOutputLeavesInputToThePage", table(), true, {key(Kind::KeyPress, kA)}, false, 0, 0},
        PlayCase{"MissingBufferPlaysTheFallbackTone", table(), false, {key(Kind::KeyPress, kB)}, true, 1, 0.15f},
        PlayCase{"KeyWithoutEntryIsSilent", table(), false, {key(Kind::KeyPress, 0x43)}, true, 0, 0},
        PlayCase{"ReleaseOfAHeldKeyPlaysItsReleaseSound", table_with_release(), false,
                 {key(Kind::KeyPress, kA), key(Kind::KeyRelease, kA)}, true, 2, 0.5f},
        PlayCase{"ReleaseOfAKeyNotHeldIsSilent", table_with_release(), false, {key(Kind::KeyRelease, kA)}, true, 0, 0},
        PlayCase{"ButtonReleasePlaysItsOwnReleaseSound", table_with_release(), false,
                 {button(Event::Button::Left), button_up(Event::Button::Left)}, true, 2, 0.5f},
        PlayCase{"ButtonWithoutReleaseSoundOrNotHeldIsSilentGoingUp", table_with_release(), false,
                 {button_up(Event::Button::Left), button(Event::Button::Right), button_up(Event::Button::Right),
                  button_up(Event::Button::Middle)},
                 true, 1, 0.3f},
        PlayCase{"KeyWithoutReleaseSoundIsSilentGoingUp", table(), false,
                 {key(Kind::KeyPress, kA), key(Kind::KeyRelease, kA)}, true, 1, 0.3f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeySoundRules, SilentInputIsTakenAndKeepsTheHeldKeysTracked) {
  Rig rig;
  ASSERT_TRUE(rig.send(table()).ok);
  // Muted: taken (the page must not play it either), nothing sounds.
  EXPECT_TRUE(rig.sound(key(Kind::KeyPress, kA), true));
  EXPECT_TRUE(rig.sound(button(Event::Button::Left), true));
  rig.render(256);
  EXPECT_EQ(rig.voices(), 0u);
  // Unmuted while A is still held: its repeat stays silent; pressed anew, it sounds.
  EXPECT_TRUE(rig.sound(key(Kind::KeyPress, kA)));
  rig.render(256);
  EXPECT_EQ(rig.voices(), 0u);
  EXPECT_TRUE(rig.sound(key(Kind::KeyRelease, kA)));
  EXPECT_TRUE(rig.sound(key(Kind::KeyPress, kA)));
  rig.render(256);
  EXPECT_EQ(rig.voices(), 1u);
}

// The render thread's clock, moved ahead to make queued input look late.
std::int64_t clock_ahead_ns = 0;
std::int64_t clock_ahead() { return key_input_clock_ns() + clock_ahead_ns; }

TEST(KeySoundRules, InputTooLateToSoundStillMovesTheHeldKeys) {
  Rig rig;
  ASSERT_TRUE(rig.send(table_with_release()).ok);
  rig.service->with_engine([](HostAudioEngine& e) {
    e.key_voices()->set_clock(clock_ahead);
    return 0;
  });
  constexpr std::int64_t kLate = KeyVoiceNode::kStaleNs + 50'000'000;
  // Events seen `ahead` ns late, then the voices started so far.
  auto seen = [&](std::int64_t ahead, std::initializer_list<Event> events) {
    clock_ahead_ns = ahead;
    for (const Event& e : events) EXPECT_TRUE(rig.sound(e));
    rig.render(256);
    return rig.voices();
  };
  EXPECT_EQ(seen(0, {key(Kind::KeyPress, kA)}), 1u);
  // A release seen too late sounds nothing, yet the key is known to be up: its next press sounds.
  EXPECT_EQ(seen(kLate, {key(Kind::KeyRelease, kA)}), 1u);
  EXPECT_EQ(seen(0, {key(Kind::KeyPress, kA)}), 2u);
  // A press seen too late leaves the key down: a repeat stays silent, the release sounds.
  EXPECT_EQ(seen(kLate, {key(Kind::KeyRelease, kA), key(Kind::KeyPress, kA)}), 2u);
  EXPECT_EQ(seen(0, {key(Kind::KeyPress, kA), key(Kind::KeyRelease, kA)}), 3u);
  clock_ahead_ns = 0;
}

TEST(AudioProtocol, EveryCommandOfTheTableHasAHandlerAndNoOtherDoes) {
  EXPECT_EQ(unhandled_audio_commands(), std::vector<std::string>{});
  EXPECT_EQ(unhandled_key_table_lines(), std::vector<std::string>{});
}

TEST(KeySoundTable, BadTablesAreRefusedAndTheOldOneStays) {
  Rig rig;
  ASSERT_TRUE(rig.send(table()).ok);
  std::string many_variants = "keys 2 1 1 35\nsound 1 other";
  for (int i = 0; i < 65; ++i) many_variants += " 20";
  for (const std::string& bad :
       {std::string("keys 2 1 1"), std::string("keys 2 2 1 35"), std::string("keys 2 1 1 35\nkey KeyA 9 1 0 - 0 0 0 0 -"),
        std::string("keys 2 1 1 35\nkey KeyA 1 1 0 2 0 0 0 0 -"), std::string("keys 2 1 1 35\nmouse middle 1 1 0 - 0 0 0 -"),
        many_variants, std::string("keys 2 1 1 35\nbogus"),
        std::string("keys 2 1 1 35\nkey KeyA 1 1 0 - 0 1 0 0 -"),          // names a sound not defined
        std::string("keys 2 1 1 35\nsound 2 any 20"),                      // ids count from 1
        std::string("keys 2 1 1 35\nsound 1 some 20"),                     // no such pick
        std::string("keys 2 1 1 35\nsound 1 any 20:-0.5"),                 // a negative offset
        std::string("keys 2 1 1 35\nsound 1 any 20:0:"),                   // a field left empty
        std::string("keys 2 1 1 35\nsound 1 any 20:0:0.1:3")}) {           // a field too many
    SCOPED_TRACE(bad);
    const auto reply = rig.send(bad);
    EXPECT_FALSE(reply.ok);
    EXPECT_NE(reply.text.find("key sound table"), std::string::npos);
  }
  EXPECT_TRUE(rig.sound(key(Kind::KeyPress, kA)));
  EXPECT_NEAR(rig.render(128)[0], 0.3f, 0.02f);
}

TEST(KeySoundTable, PitchAndPanVaryWithinTheTablesRanges) {
  Rig rig;
  // Stereo spread hard left with ±0.06 jitter, ±10 % pitch.
  ASSERT_TRUE(rig.send("keys 2 1 1 35\nsound 1 any 20\nkey KeyA 1 1 0.1 -1 0.12 1 0 0 -").ok);
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(rig.sound(key(Kind::KeyPress, kA)));
    ASSERT_TRUE(rig.sound(key(Kind::KeyRelease, kA)));
    const auto out = rig.render(4096);
    // Equal-power pan of -1 ± 0.06: the right side gets at most sin(0.03 · π/2) of the sample.
    // Frame 200: past the interpolation's run-in at the sample's start.
    EXPECT_NEAR(out[400], 0.3f, 0.01f);
    EXPECT_LE(out[401], 0.3f * std::sin(0.03f * 3.1416f / 2) + 1e-3f);
  }
  EXPECT_EQ(rig.voices(), 20u);
}

TEST(KeySoundTable, SliceCutBeforeTheEndPlaysItsPartAndFadesOut) {
  Rig rig;
  // Buffer 22: 0.1 for its first 441 frames, then 0.5; KeyA plays its first 10 ms only.
  std::vector<float> samples(2205, 0.5f);
  std::fill(samples.begin(), samples.begin() + 441, 0.1f);
  const auto* p = reinterpret_cast<const std::uint8_t*>(samples.data());
  ASSERT_TRUE(rig.send("upload 22 1 2205 44100 " + base64_encode(p, samples.size() * sizeof(float))).ok);
  ASSERT_TRUE(rig.send("keys 2 1 1 35\nsound 1 other 22:0:0.01\nkey KeyA 1 1 0 - 0 1 0 0 -").ok);
  ASSERT_TRUE(rig.sound(key(Kind::KeyPress, kA)));
  const auto out = rig.render(1024);
  const auto left = [&](int frame) { return out[static_cast<std::size_t>(2 * frame)]; };
  EXPECT_NEAR(left(100), 0.1f, 0.01f);
  // The last 5 ms (221 frames) fall linearly to silence at frame 441; nothing of the rest plays.
  EXPECT_NEAR(left(441 - 110), 0.1f * 110 / 221, 0.01f);
  EXPECT_NEAR(left(440), 0.0f, 0.01f);
  for (int frame = 445; frame < 1024; ++frame) ASSERT_EQ(left(frame), 0.0f) << frame;
}

TEST(KeySoundTable, VariantsNeverRepeatWhenThePackSaysSo) {
  Rig rig;
  ASSERT_TRUE(rig.send("keys 2 1 1 35\nsound 1 other 20 21\nkey KeyA 1 1 0 - 0 1 0 0 -").ok);
  float last = 0;
  for (int i = 0; i < 12; ++i) {
    ASSERT_TRUE(rig.sound(key(Kind::KeyPress, kA)));
    ASSERT_TRUE(rig.sound(key(Kind::KeyRelease, kA)));
    const float level = rig.render(4096)[400];
    EXPECT_NE(level, last) << i;
    last = level;
  }
}

TEST(KeySoundTable, ReopenedPageStopsTheHostUntilItsNextTable) {
  Rig rig;
  ASSERT_EQ(rig.send(table()).text, "{\"engaged\":true}");
  ASSERT_TRUE(rig.send("open").ok);
  EXPECT_FALSE(rig.sound(key(Kind::KeyPress, kA)));
  ASSERT_TRUE(rig.send("create 2 gain\nconnect 2 0").ok);
  EXPECT_EQ(rig.send(table()).text, "{\"engaged\":true}");
}

// The key path's three threads at once: the listener queues presses, the render thread plays
// them, and the page's thread hands over new tables meanwhile (which table a press meets
// and whether a press is still fresh when the render thread reaches it depend on timing; the
// thread sanitizer build checks what they share).
TEST(KeySoundRules, ListenerRenderAndPageThreadsShareTheKeyPath) {
  Rig rig;
  ASSERT_TRUE(rig.send(table()).ok);
  std::atomic<bool> stop{false};
  std::thread render([&] {
    while (!stop) rig.render(128);
  });
  std::thread listener([&] {
    for (int i = 0; i < 2000; ++i) {
      rig.sound(key(Kind::KeyPress, i % 2 ? kA : kB));
      rig.sound(key(Kind::KeyRelease, i % 2 ? kA : kB));
    }
  });
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(rig.send(i % 2 ? table() : table_with_release()).ok);
  listener.join();
  stop = true;
  render.join();
  // Presses the listener queued after the render thread's last step play now, so that the
  // count below sees only the two that follow.
  rig.render(256);
  // The last table still plays: how many of the racing presses sounded depends on timing.
  const auto before = rig.voices();
  rig.sound(key(Kind::KeyRelease, kA));
  rig.sound(key(Kind::KeyPress, kA));
  rig.render(256);
  EXPECT_EQ(rig.voices(), before + 1);
}

}  // namespace
}  // namespace sonitap::audio
