#include "mp3_writer.hpp"

#include <lame/lame.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace soundgen {

namespace {

constexpr int kBitrate = 128;
constexpr std::size_t kEncoderDelay = 576;

void put_syncsafe(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 21; shift >= 0; shift -= 7) out.push_back(static_cast<std::uint8_t>((v >> shift) & 0x7F));
}

struct LameDeleter {
  void operator()(lame_global_flags* gfp) const { lame_close(gfp); }
};

}  // namespace

std::size_t mp3_input_frames(std::size_t audio_frames) {
  return audio_frames * kMp3FrameSamples - kEncoderDelay - kMp3FrameSamples;
}

std::string mp3_encoder_settings(int quality) {
  return std::string("LAME ") + get_lame_version() + " CBR 128 kbit/s, 44.1 kHz, stereo, q" + std::to_string(quality);
}

std::vector<std::uint8_t> id3v2_tag(const std::string& encoder_settings) {
  std::vector<std::uint8_t> frame = {'T', 'S', 'S', 'E'};
  const auto body_size = static_cast<std::uint32_t>(1 + encoder_settings.size());
  put_syncsafe(frame, body_size);
  frame.push_back(0);  // frame flags
  frame.push_back(0);
  frame.push_back(0);  // text encoding: ISO-8859-1
  frame.insert(frame.end(), encoder_settings.begin(), encoder_settings.end());

  std::vector<std::uint8_t> tag = {'I', 'D', '3', 4, 0, 0};
  put_syncsafe(tag, static_cast<std::uint32_t>(frame.size()));
  tag.insert(tag.end(), frame.begin(), frame.end());
  return tag;
}

std::vector<std::uint8_t> encode_mp3(const Stereo& sound, int quality) {
  std::unique_ptr<lame_global_flags, LameDeleter> gfp(lame_init());
  if (!gfp) throw std::runtime_error("lame_init failed");
  lame_set_num_channels(gfp.get(), 2);
  lame_set_in_samplerate(gfp.get(), kMp3Rate);
  lame_set_out_samplerate(gfp.get(), kMp3Rate);
  lame_set_VBR(gfp.get(), vbr_off);
  lame_set_brate(gfp.get(), kBitrate);
  lame_set_mode(gfp.get(), STEREO);
  lame_set_quality(gfp.get(), quality);
  lame_set_bWriteVbrTag(gfp.get(), 1);
  lame_set_write_id3tag_automatic(gfp.get(), 0);
  if (lame_init_params(gfp.get()) < 0) throw std::runtime_error("lame_init_params failed");

  const int samples = static_cast<int>(sound.frames());
  std::vector<unsigned char> audio(static_cast<std::size_t>(1.25 * samples + 7200 + 16384));
  int written = lame_encode_buffer_ieee_double(gfp.get(), sound.left.data(), sound.right.data(), samples,
                                               audio.data(), static_cast<int>(audio.size()));
  if (written < 0) throw std::runtime_error("lame_encode_buffer failed");
  const int flushed = lame_encode_flush(gfp.get(), audio.data() + written, static_cast<int>(audio.size()) - written);
  if (flushed < 0) throw std::runtime_error("lame_encode_flush failed");
  audio.resize(static_cast<std::size_t>(written + flushed));

  // LAME reserved the first frame of the stream for the Info frame; fill it in
  // now that the totals are known.
  std::vector<unsigned char> info(2880);
  const std::size_t info_size = lame_get_lametag_frame(gfp.get(), info.data(), info.size());
  if (info_size == 0 || info_size > audio.size()) throw std::runtime_error("no LAME Info frame");
  std::copy(info.begin(), info.begin() + static_cast<std::ptrdiff_t>(info_size), audio.begin());

  std::vector<std::uint8_t> file = id3v2_tag(mp3_encoder_settings(quality));
  file.insert(file.end(), audio.begin(), audio.end());
  return file;
}

}  // namespace soundgen
