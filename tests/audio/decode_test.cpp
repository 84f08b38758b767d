#include <gtest/gtest.h>
#include <lame/lame.h>
#include <sndfile.h>

#include <cmath>
#include <variant>

#include "audio/decode/decode.hpp"
#include "test_util.hpp"

namespace sonitap::audio {
namespace {

using testing::make_wav;
using testing::measured_frequency;
using testing::sine;

// MP3 data behind an ID3v2.4 tag, as the sound library ships it under ".wav" names.
std::vector<std::uint8_t> make_mp3(const std::vector<float>& mono, int rate) {
  lame_global_flags* lame = lame_init();
  lame_set_in_samplerate(lame, rate);
  lame_set_out_samplerate(lame, rate);
  lame_set_num_channels(lame, 1);
  lame_set_mode(lame, MONO);
  lame_set_brate(lame, 128);
  lame_set_quality(lame, 5);
  EXPECT_GE(lame_init_params(lame), 0);
  std::vector<std::uint8_t> mp3(mono.size() * 2 + 8192);
  int n = lame_encode_buffer_ieee_float(lame, mono.data(), mono.data(), static_cast<int>(mono.size()), mp3.data(),
                                        static_cast<int>(mp3.size()));
  n += lame_encode_flush(lame, mp3.data() + n, static_cast<int>(mp3.size()) - n);
  mp3.resize(static_cast<std::size_t>(n));
  // The encoder's info frame (delay and padding, for gapless decoding) goes first.
  std::vector<std::uint8_t> tag(4096);
  const std::size_t tag_size = lame_get_lametag_frame(lame, tag.data(), tag.size());
  std::copy_n(tag.begin(), std::min(tag_size, mp3.size()), mp3.begin());
  lame_close(lame);

  testing::Bytes id3;
  id3.str("ID3");
  id3.data.insert(id3.data.end(), {4, 0, 0});  // v2.4.0, no flags
  const std::string title = "\x03tabla";       // UTF-8 text frame
  const std::uint32_t frame_size = static_cast<std::uint32_t>(title.size());
  const std::uint32_t tag_body = 10 + frame_size;
  for (int shift : {21, 14, 7, 0}) id3.data.push_back(std::uint8_t((tag_body >> shift) & 0x7F));
  id3.str("TIT2");
  for (int shift : {21, 14, 7, 0}) id3.data.push_back(std::uint8_t((frame_size >> shift) & 0x7F));
  id3.data.insert(id3.data.end(), {0, 0});
  id3.data.insert(id3.data.end(), title.begin(), title.end());
  id3.data.insert(id3.data.end(), mp3.begin(), mp3.end());
  return id3.data;
}

// A file of `format` written by libsndfile into memory (FLAC, Ogg Vorbis, WAV, ...).
std::vector<std::uint8_t> make_with_sndfile(const std::vector<float>& mono, int rate, int format) {
  struct Sink {
    std::vector<std::uint8_t> data;
    sf_count_t pos = 0;
  } sink;
  SF_VIRTUAL_IO io{
      [](void* s) { return sf_count_t(static_cast<Sink*>(s)->data.size()); },
      [](sf_count_t offset, int whence, void* s) {
        auto* k = static_cast<Sink*>(s);
        k->pos = (whence == SEEK_CUR ? k->pos : whence == SEEK_END ? sf_count_t(k->data.size()) : 0) + offset;
        return k->pos;
      },
      [](void* out, sf_count_t count, void* s) {
        auto* k = static_cast<Sink*>(s);
        const sf_count_t n = std::max<sf_count_t>(0, std::min<sf_count_t>(count, sf_count_t(k->data.size()) - k->pos));
        std::copy_n(k->data.begin() + k->pos, n, static_cast<std::uint8_t*>(out));
        k->pos += n;
        return n;
      },
      [](const void* in, sf_count_t count, void* s) {
        auto* k = static_cast<Sink*>(s);
        if (k->data.size() < std::size_t(k->pos + count)) k->data.resize(std::size_t(k->pos + count));
        std::copy_n(static_cast<const std::uint8_t*>(in), count, k->data.begin() + k->pos);
        k->pos += count;
        return count;
      },
      [](void* s) { return static_cast<Sink*>(s)->pos; }};
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = format;
  SNDFILE* f = sf_open_virtual(&io, SFM_WRITE, &info, &sink);
  EXPECT_NE(f, nullptr) << sf_strerror(nullptr);
  if (!f) return {};
  sf_writef_float(f, mono.data(), sf_count_t(mono.size()));
  sf_close(f);
  return sink.data;
}

AudioBuffer ok(std::variant<AudioBuffer, std::string> r) {
  if (auto* e = std::get_if<std::string>(&r)) {
    ADD_FAILURE() << "decode failed: " << *e;
    return {};
  }
  return std::move(std::get<AudioBuffer>(r));
}

TEST(Decode, PcmWavFormatsAtTheContextRate) {
  struct Case {
    int bits;
    bool is_float;
    int channels;
    bool extra_chunk;
    float tolerance;
  };
  const Case cases[] = {{8, false, 1, false, 1.0f / 100}, {16, false, 2, false, 1e-4f}, {24, false, 1, true, 1e-6f},
                        {32, false, 2, false, 1e-6f},    {32, true, 1, false, 1e-7f}};
  const auto left = sine(1000, 44100, 441);
  const auto right = sine(500, 44100, 441, 0.25f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    std::vector<std::vector<float>> ch{left};
    if (c.channels == 2) ch.push_back(right);
    const AudioBuffer b = ok(decode_audio(make_wav(ch, 44100, c.bits, c.is_float, c.extra_chunk), 44100));
    ASSERT_EQ(b.channel_count(), c.channels);
    ASSERT_EQ(b.length(), 441u);
    EXPECT_EQ(b.sample_rate, 44100);
    for (std::size_t i = 0; i < 441; i += 7) {
      EXPECT_NEAR(b.channels[0][i], left[i], c.tolerance) << i;
      if (c.channels == 2) {
        EXPECT_NEAR(b.channels[1][i], right[i], c.tolerance) << i;
      }
    }
  }
}

TEST(Decode, FortyEightKilohertzWavIsResampledKeepingPitchAndDuration) {
  const auto tone = sine(1000, 48000, 24000);  // 0.5 s
  const AudioBuffer b = ok(decode_audio(make_wav({tone, tone}, 48000, 16), 44100));
  EXPECT_EQ(b.sample_rate, 44100);
  EXPECT_EQ(b.length(), 22050u);
  EXPECT_NEAR(measured_frequency(b.channels[0], 44100, 100, 21900), 1000.0, 0.5);
  float peak = 0;
  for (std::size_t i = 200; i < 21800; ++i) peak = std::max(peak, std::fabs(b.channels[1][i]));
  EXPECT_NEAR(peak, 0.5f, 0.01f);
}

TEST(Decode, Id3TaggedMp3IsRecognisedByContent) {
  for (int rate : {44100, 48000}) {
    SCOPED_TRACE(rate);
    const auto tone = sine(440, rate, rate / 2);  // 0.5 s
    const AudioBuffer b = ok(decode_audio(make_mp3(tone, rate), 44100));
    EXPECT_EQ(b.sample_rate, 44100);
    EXPECT_EQ(b.channel_count(), 1);
    EXPECT_NEAR(double(b.length()), 22050.0, 1152.0);  // within one MPEG frame
    EXPECT_NEAR(measured_frequency(b.channels[0], 44100, 2000, 20000), 440.0, 1.0);
  }
}

// Pack files come as Ogg Vorbis, FLAC, WAV or MP3: each decodes by content with its tone
// starting on the very frame it was written at (within a few frames for the lossy ones)
// and, for MP3, the encoder's delay and padding trimmed by its info frame.
TEST(Decode, EachPackFormatKeepsItsOnsetAndLength) {
  constexpr std::size_t kSilence = 1000, kFrames = 22050;
  std::vector<float> tone(kFrames, 0.0f);
  const auto sound = sine(660, 44100, kFrames - kSilence);
  std::copy(sound.begin(), sound.end(), tone.begin() + kSilence);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::size_t onset_slack;
  };
  const Case cases[] = {
      {"ogg vorbis", make_with_sndfile(tone, 44100, SF_FORMAT_OGG | SF_FORMAT_VORBIS), 8},
      {"flac", make_with_sndfile(tone, 44100, SF_FORMAT_FLAC | SF_FORMAT_PCM_16), 0},
      {"wav", make_wav({tone}, 44100, 16), 0},
      {"mp3", make_mp3(tone, 44100), 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AudioBuffer b = ok(decode_audio(c.bytes, 44100));
    ASSERT_EQ(b.length(), kFrames);
    std::size_t onset = 0;
    while (onset < b.length() && std::fabs(b.channels[0][onset]) < 0.02f) ++onset;
    EXPECT_LE(onset, kSilence + 1 + c.onset_slack);
    EXPECT_GE(onset + c.onset_slack, kSilence + 1);
    EXPECT_NEAR(measured_frequency(b.channels[0], 44100, 2000, 20000), 660.0, 1.0);
  }
}

TEST(Decode, DamagedOrUnknownDataIsRefusedOrKeptAsFarAsItGoes) {
  EXPECT_TRUE(std::holds_alternative<std::string>(decode_audio({}, 44100)));
  const std::vector<std::uint8_t> text{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'};
  EXPECT_TRUE(std::holds_alternative<std::string>(decode_audio(text, 44100)));
  auto wav = make_wav({sine(1000, 44100, 1000)}, 44100, 16);
  auto no_data = wav;
  no_data.resize(36);  // header and format chunk only
  EXPECT_TRUE(std::holds_alternative<std::string>(decode_audio(no_data, 44100)));
  wav.resize(wav.size() - 1000);  // cut short: keeps the 500 frames it has
  EXPECT_EQ(ok(decode_audio(wav, 44100)).length(), 500u);
  auto mp3 = make_mp3(sine(440, 44100, 4410), 44100);
  for (std::size_t i = 40; i < mp3.size(); ++i) mp3[i] = 0x00;  // tag intact, frames gone
  EXPECT_TRUE(std::holds_alternative<std::string>(decode_audio(mp3, 44100)));
}

}  // namespace
}  // namespace sonitap::audio
