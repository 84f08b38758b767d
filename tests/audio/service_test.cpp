#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <random>
#include <thread>

#include "audio/service/host_audio_service.hpp"
#include "audio/service/base64.hpp"
#include "test_util.hpp"

namespace sonitap::audio {
namespace {

using testing::make_wav;
using testing::sine;

std::string upload(std::uint32_t id, const std::vector<std::vector<float>>& channels, double rate = 44100) {
  std::vector<std::uint8_t> bytes;
  for (const auto& ch : channels) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(ch.data());
    bytes.insert(bytes.end(), p, p + ch.size() * sizeof(float));
  }
  return "upload " + std::to_string(id) + " " + std::to_string(channels.size()) + " " + std::to_string(channels[0].size()) +
         " " + std::to_string(static_cast<int>(rate)) + " " + base64_encode(bytes.data(), bytes.size());
}

// The reverb response the page generates: noise under a (1 - t)^3.5 decay, 1.5 s, stereo.
std::vector<std::vector<float>> room_response() {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(0, 1);
  const std::size_t n = 44100 * 3 / 2;
  std::vector<std::vector<float>> ir(2, std::vector<float>(n));
  for (auto& ch : ir)
    for (std::size_t i = 0; i < n; ++i) ch[i] = (2 * u(rng) - 1) * static_cast<float>(std::pow(1.0 - double(i) / n, 3.5));
  return ir;
}

struct ServiceRig {
  NullOutput* output;
  std::map<std::string, std::vector<std::uint8_t>, std::less<>> files;
  std::unique_ptr<HostAudioService> service;

  explicit ServiceRig(bool device = true) {
    auto out = std::make_unique<NullOutput>(device);
    output = out.get();
    service = std::make_unique<HostAudioService>(
        [this](std::string_view path) -> std::optional<std::vector<std::uint8_t>> {
          auto it = files.find(path);
          if (it == files.end()) return std::nullopt;
          return it->second;
        },
        std::move(out));
  }
  HostAudioService::Reply send(std::string_view m) { return service->handle_and_wait(m); }
  std::vector<float> left(std::size_t frames) {
    auto inter = output->pull(frames);
    std::vector<float> l(frames);
    for (std::size_t i = 0; i < frames; ++i) l[i] = inter[2 * i];
    return l;
  }
  // The graph the sound engine builds at start: master -> dry -> out, master -> reverb -> wet -> out.
  void build_page_graph(float dry, float wet) {
    ASSERT_TRUE(send("open").ok);
    ASSERT_TRUE(send(upload(1, room_response())).ok);
    const std::string graph =
        "create 2 gain\nset 2 gain 1\ncreate 3 gain\ncreate 5 gain\ncreate 4 conv\nbuffer 4 1\n"
        "set 3 gain " + std::to_string(dry) + "\nset 5 gain " + std::to_string(wet) +
        "\nconnect 2 3\nconnect 3 0\nconnect 2 4\nconnect 4 5\nconnect 5 0";
    ASSERT_TRUE(send(graph).ok);
  }
};

TEST(HostAudioService, KeyPressThroughThePageGraphSoundsInTheFirstRenderStep) {
  for (float wet : {0.0f, 0.5f}) {
    SCOPED_TRACE(wet);
    ServiceRig rig;
    rig.build_page_graph(1.0f - 0.5f * wet, wet);
    ASSERT_TRUE(rig.send(upload(9, {std::vector<float>(441, 0.5f)})).ok);  // a 10 ms sample
    rig.left(4096);  // let the graph settle
    ASSERT_TRUE(rig.send("create 10 src\nbuffer 10 9\nset 10 playbackRate 1\ncreate 11 pan\nset 11 pan -0.8\n"
                         "connect 10 11\nconnect 11 2\nstart 10 0\nrelease 10\nrelease 11")
                    .ok);
    const auto l = rig.left(44100);
    EXPECT_NEAR(l[0], 0.5f * 0.98768834f * (1.0f - 0.5f * wet), 0.02f);  // dry part, from the very first frame
    float tail = 0;
    for (std::size_t i = 2000; i < 40000; ++i) tail = std::max(tail, std::fabs(l[i]));
    if (wet == 0.0f)
      EXPECT_EQ(tail, 0.0f);  // no reverb: silence once the sample ends
    else
      EXPECT_GT(tail, 1e-3f);  // the room rings on
    // The voice's nodes went away once it ended; the persistent graph stays.
    rig.service->with_engine([](HostAudioEngine& e) { EXPECT_EQ(e.graph().live_nodes(), 4u); });
  }
}

TEST(HostAudioService, FallbackClickFollowsItsExponentialEnvelopeAndStops) {
  ServiceRig rig;
  ASSERT_TRUE(rig.send("open").ok);
  ASSERT_TRUE(rig.send("create 2 osc\nwaveform 2 sine\nset 2 frequency 100\ncreate 3 gain\nautomate 3 gain set 0.15 0\n"
                       "automate 3 gain exponential 0.001 0.03\nconnect 2 3\nconnect 3 0\nstart 2 0\nstop 2 0.03")
                  .ok);
  const auto l = rig.left(4096);
  // A 100 Hz sine peaks at frame 110 (2.5 ms): the envelope there is 0.15 * (0.001/0.15)^(2.5/30).
  EXPECT_NEAR(l[110], 0.15f * std::pow(0.001f / 0.15f, 110.0f / 1323.0f), 2e-3f);
  for (std::size_t i = 1323; i < l.size(); ++i) ASSERT_EQ(l[i], 0.0f) << i;
}

TEST(HostAudioService, LoadsByPathAndDecodesBytesFromThePage) {
  ServiceRig rig;
  rig.files["/sounds/tabla/alpha.wav"] = make_wav({sine(1000, 48000, 4800)}, 48000, 16);
  ASSERT_TRUE(rig.send("open").ok);
  const auto loaded = rig.send("load 7 /sounds/tabla/alpha.wav");
  ASSERT_TRUE(loaded.ok) << loaded.text;
  EXPECT_EQ(loaded.text, "{\"length\":4410,\"numberOfChannels\":1,\"sampleRate\":44100,\"duration\":0.1}");
  const auto missing = rig.send("load 8 /sounds/tabla/missing.wav");
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.text, "HTTP 404");
  EXPECT_FALSE(rig.send("load 8 sounds/tabla/alpha.wav").ok);  // only absolute paths of the served content

  const auto wav = make_wav({sine(500, 44100, 441), sine(500, 44100, 441)}, 44100, 16);
  const auto decoded = rig.send("decode 12 " + base64_encode(wav.data(), wav.size()));
  ASSERT_TRUE(decoded.ok) << decoded.text;
  EXPECT_NE(decoded.text.find("\"numberOfChannels\":2"), std::string::npos);
  const std::string junk = "not audio at all";
  const auto bad = rig.send("decode 13 " + base64_encode(reinterpret_cast<const std::uint8_t*>(junk.data()), junk.size()));
  EXPECT_FALSE(bad.ok);
  EXPECT_EQ(bad.text.rfind("Unable to decode audio data", 0), 0u);
  rig.service->with_engine([](HostAudioEngine& e) {
    EXPECT_TRUE(e.has_buffer(7));
    EXPECT_TRUE(e.has_buffer(12));
    EXPECT_FALSE(e.has_buffer(13));
  });
}

TEST(HostAudioService, ContextStateAcrossResumeCloseAndDeviceLoss) {
  {
    ServiceRig rig(/*device=*/false);
    EXPECT_NE(rig.send("open").text.find("\"state\":\"suspended\""), std::string::npos);
    EXPECT_FALSE(rig.send("resume").ok);
  }
  ServiceRig rig;
  std::atomic<int> told{0};
  rig.service->set_state_listener([&](std::string_view s) {
    if (s == "suspended") ++told;
  });
  EXPECT_NE(rig.send("open").text.find("\"state\":\"running\""), std::string::npos);
  rig.output->fail();
  EXPECT_EQ(told.load(), 1);
  EXPECT_NE(rig.send("time").text.find("\"state\":\"suspended\""), std::string::npos);
  EXPECT_NE(rig.send("resume").text.find("\"state\":\"running\""), std::string::npos);
  EXPECT_NE(rig.send("close").text.find("\"state\":\"closed\""), std::string::npos);
  const auto again = rig.send("resume");
  EXPECT_FALSE(again.ok);
  EXPECT_NE(again.text.find("InvalidStateError"), std::string::npos);
}

// Waits (bounded) for the service's retry to report; the retry runs on its own thread.
bool wait_for(const std::atomic<int>& count, int at_least) {
  for (int i = 0; i < 2000 && count.load() < at_least; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return count.load() >= at_least;
}

TEST(HostAudioService, OutputWithoutServerIsRetriedUntilItRunsAgain) {
  ServiceRig rig(/*device=*/false);
  rig.service->set_retry_interval(std::chrono::milliseconds(5));
  std::atomic<int> running{0};
  rig.service->set_state_listener([&](std::string_view s) {
    if (s == "running") ++running;
  });
  EXPECT_NE(rig.send("open").text.find("\"state\":\"suspended\""), std::string::npos);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));  // several retries, all failing
  EXPECT_EQ(running.load(), 0);
  rig.output->set_can_start(true);
  ASSERT_TRUE(wait_for(running, 1));
  EXPECT_TRUE(rig.output->running());
  EXPECT_NE(rig.send("time").text.find("\"state\":\"running\""), std::string::npos);

  // The server goes away while playing and comes back: running again, without a page request.
  rig.output->set_can_start(false);
  rig.output->fail();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(rig.output->running());
  rig.output->set_can_start(true);
  ASSERT_TRUE(wait_for(running, 2));

  // A page that suspended its context is left suspended.
  EXPECT_NE(rig.send("suspend").text.find("\"state\":\"suspended\""), std::string::npos);
  rig.output->fail();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(running.load(), 2);
}

TEST(HostAudioService, OpeningAgainStartsAFreshGraph) {
  ServiceRig rig;
  rig.build_page_graph(1.0f, 0.5f);
  ASSERT_TRUE(rig.send(upload(9, {std::vector<float>(44100, 0.5f)})).ok);
  ASSERT_TRUE(rig.send("create 10 src\nbuffer 10 9\nconnect 10 2\nstart 10 0").ok);
  EXPECT_NE(rig.left(128)[0], 0.0f);
  // The page reloads: same ids, new graph; the old long sound is cut and everything freed.
  ASSERT_TRUE(rig.send("open").ok);
  ASSERT_TRUE(rig.send(upload(3, {std::vector<float>(64, 0.25f)})).ok);
  ASSERT_TRUE(rig.send("create 2 src\nbuffer 2 3\nconnect 2 0\nstart 2 0").ok);
  const auto l = rig.left(44100);
  EXPECT_FLOAT_EQ(l[0], 0.25f);
  for (std::size_t i = 64; i < l.size(); ++i) ASSERT_EQ(l[i], 0.0f) << i;
  rig.service->with_engine([](HostAudioEngine& e) {
    EXPECT_EQ(e.graph().live_nodes(), 1u);  // only the new page's source
    EXPECT_FALSE(e.has_buffer(9));
  });
}

TEST(HostAudioService, MalformedOrStaleCommandsAreIgnored) {
  ServiceRig rig;
  ASSERT_TRUE(rig.send("open").ok);
  const char* junk[] = {
      "", "\n\n", "n", "create x gain", "create 5 wobble", "connect 99 0", "connect 5", "set 5 gain", "set 5 nope 1", "automate 5 gain q 1 0",
      "automate 5 gain exponential 0 0",  // exponential ramp to zero is undefined
      "start 77 0", "buffer 5 999", "upload 3 1 10 44100 !!!", "upload 3 1 10 44100 AAAA", "upload 3 0 10 44100 ", "disconnect 5 123", "release 42",
      "release-buffer 42", "create 0 gain", "create 5 gain\ncreate 5 osc\nconnect 5 5\nstart 5 0",  // id reuse, self-loop, start on a gain
      "set 5 gain NaN", "automate 5 gain set 1 nan",
  };
  for (const char* m : junk) EXPECT_TRUE(rig.send(m).ok) << m;
  const auto l = rig.left(1024);
  for (float s : l) ASSERT_EQ(s, 0.0f);
  rig.service->with_engine([](HostAudioEngine& e) { EXPECT_EQ(e.node_count(), 1u); });
}

TEST(HostAudioService, RenderThreadAndPageMessagesRunConcurrently) {
  ServiceRig rig;
  rig.build_page_graph(0.8f, 0.4f);
  ASSERT_TRUE(rig.send(upload(9, {sine(800, 44100, 2000)})).ok);
  std::atomic<bool> stop{false};
  std::thread render([&] {
    while (!stop) rig.output->pull(128);
  });
  std::uint32_t id = 100;
  for (int press = 0; press < 400; ++press, id += 2) {
    const std::string a = std::to_string(id), b = std::to_string(id + 1);
    rig.service->handle("create " + a + " src\nbuffer " + a + " 9\nset " + a + " playbackRate 1.03\ncreate " + b + " pan\nset " + b +
                            " pan 0.3\nconnect " + a + " " + b + "\nconnect " + b + " 2\nstart " + a + " 0\nrelease " + a + "\nrelease " + b,
                        [](HostAudioService::Reply) {});
  }
  // Every voice ends within 2000 frames; wait (generously) for the render thread to free them.
  std::size_t live = 0;
  for (int i = 0; i < 1000; ++i) {
    live = rig.service->with_engine([](HostAudioEngine& e) { return e.graph().live_nodes(); });
    if (live == 4) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  stop = true;
  render.join();
  EXPECT_EQ(live, 4u);
}

}  // namespace
}  // namespace sonitap::audio
