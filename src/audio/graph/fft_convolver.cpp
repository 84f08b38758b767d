#include "audio/graph/fft_convolver.hpp"

#include <fftw3.h>

#include <cmath>
#include <cstring>
#include <mutex>

namespace sonitap::audio {
namespace {

struct Plans {
  fftwf_plan forward;
  fftwf_plan inverse;
};

// FFTW's planner is not thread-safe, its new-array execute functions are: plan once here
// (control side) and execute on the render thread with equally aligned arrays.
const Plans& plans(int n) {
  static Plans p;
  static std::once_flag once;
  std::call_once(once, [n] {
    float* t = fftwf_alloc_real(n);
    fftwf_complex* f = fftwf_alloc_complex(n / 2 + 1);
    p.forward = fftwf_plan_dft_r2c_1d(n, t, f, FFTW_ESTIMATE);
    p.inverse = fftwf_plan_dft_c2r_1d(n, f, t, FFTW_ESTIMATE);
    fftwf_free(t);
    fftwf_free(f);
  });
  return p;
}

// AVX2 or the baseline, chosen at load time where the binary format allows it (ELF's ifunc;
// a Windows build keeps the baseline).
#if defined(__ELF__)
#define SONITAP_AVX2_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define SONITAP_AVX2_CLONES
#endif

// acc += x * h over split complex arrays; the hot loop of the reverb.
SONITAP_AVX2_CLONES void multiply_accumulate(float* __restrict acc, const float* __restrict x,
                                                                        const float* __restrict h, int bins) {
  float* __restrict ar = acc;
  float* __restrict ai = acc + bins;
  const float* xr = x;
  const float* xi = x + bins;
  const float* hr = h;
  const float* hi = h + bins;
  for (int k = 0; k < bins; ++k) {
    ar[k] += xr[k] * hr[k] - xi[k] * hi[k];
    ai[k] += xr[k] * hi[k] + xi[k] * hr[k];
  }
}

}  // namespace

float convolver_normalization_scale(const AudioBuffer& ir) {
  constexpr double kGainCalibration = 0.00125;
  constexpr double kGainCalibrationSampleRate = 44100;
  constexpr double kMinPower = 0.000125;
  double power = 0;
  for (const auto& ch : ir.channels)
    for (float s : ch) power += double(s) * s;
  const double n = double(ir.channel_count()) * double(ir.length());
  power = n > 0 ? std::sqrt(power / n) : 0;
  if (!std::isfinite(power) || power < kMinPower) power = kMinPower;
  double scale = kGainCalibration / power;
  if (ir.sample_rate > 0) scale *= kGainCalibrationSampleRate / ir.sample_rate;
  if (ir.channel_count() == 4) scale *= 0.5;
  return static_cast<float>(scale);
}

FftConvolver::FftConvolver(const AudioBuffer& ir, float scale)
    : length_(ir.length()),
      partitions_(static_cast<int>((ir.length() + kQuantum - 1) / kQuantum)),
      ir_channels_(ir.channel_count() >= 2 ? 2 : 1) {
  if (partitions_ < 1) partitions_ = 1;
  const Plans& p = plans(kFft);
  const std::size_t part_floats = std::size_t(partitions_) * 2 * kBins;
  kernel_ = fftwf_alloc_real(ir_channels_ * part_floats);
  delay_ = fftwf_alloc_real(2 * part_floats);
  history_ = fftwf_alloc_real(2 * kFft);
  time_ = fftwf_alloc_real(kFft);
  freq_ = fftwf_alloc_real(2 * (kFft / 2 + 1));
  acc_ = fftwf_alloc_real(2 * kBins);
  std::memset(kernel_, 0, ir_channels_ * part_floats * sizeof(float));
  reset();

  // Each partition: kQuantum response samples, zero-padded to kFft, transformed; FFTW's
  // unnormalised round trip is folded in.
  const float gain = scale / kFft;
  for (int c = 0; c < ir_channels_; ++c) {
    const std::vector<float>* src = ir.channels.empty() ? nullptr : &ir.channels[c];
    for (int part = 0; part < partitions_; ++part) {
      std::memset(time_, 0, kFft * sizeof(float));
      for (int i = 0; i < kQuantum; ++i) {
        const std::size_t at = std::size_t(part) * kQuantum + i;
        if (src && at < src->size()) time_[i] = (*src)[at] * gain;
      }
      fftwf_execute_dft_r2c(p.forward, time_, reinterpret_cast<fftwf_complex*>(freq_));
      float* k = spectrum(kernel_, c, part);
      for (int b = 0; b <= kFft / 2; ++b) {
        k[b] = freq_[2 * b];
        k[kBins + b] = freq_[2 * b + 1];
      }
    }
  }
}

FftConvolver::~FftConvolver() {
  fftwf_free(kernel_);
  fftwf_free(delay_);
  fftwf_free(history_);
  fftwf_free(time_);
  fftwf_free(freq_);
  fftwf_free(acc_);
}

void FftConvolver::reset() {
  std::memset(delay_, 0, std::size_t(2) * partitions_ * 2 * kBins * sizeof(float));
  std::memset(history_, 0, 2 * kFft * sizeof(float));
  head_ = 0;
}

void FftConvolver::process(const Bus& in, Bus& out) {
  const Plans& p = plans(kFft);
  head_ = head_ == 0 ? partitions_ - 1 : head_ - 1;
  const int in_channels = (in.silent || in.channels == 1) ? 1 : 2;
  for (int c = 0; c < in_channels; ++c) {
    float* h = history_ + c * kFft;
    std::memmove(h, h + kQuantum, kQuantum * sizeof(float));
    if (in.silent)
      std::memset(h + kQuantum, 0, kQuantum * sizeof(float));
    else
      std::memcpy(h + kQuantum, in.data[c], kQuantum * sizeof(float));
    fftwf_execute_dft_r2c(p.forward, h, reinterpret_cast<fftwf_complex*>(freq_));
    float* d = spectrum(delay_, c, head_);
    std::memset(d, 0, 2 * kBins * sizeof(float));
    for (int b = 0; b <= kFft / 2; ++b) {
      d[b] = freq_[2 * b];
      d[kBins + b] = freq_[2 * b + 1];
    }
  }
  if (in_channels == 1) {  // mono in: the right side hears the same
    std::memcpy(history_ + kFft, history_, kFft * sizeof(float));
    std::memcpy(spectrum(delay_, 1, head_), spectrum(delay_, 0, head_), 2 * kBins * sizeof(float));
  }

  out.channels = 2;
  out.silent = false;
  for (int c = 0; c < 2; ++c) {
    std::memset(acc_, 0, 2 * kBins * sizeof(float));
    const int kc = ir_channels_ == 2 ? c : 0;
    for (int part = 0; part < partitions_; ++part) {
      int slot = head_ + part;
      if (slot >= partitions_) slot -= partitions_;
      multiply_accumulate(acc_, spectrum(delay_, c, slot), spectrum(kernel_, kc, part), kBins);
    }
    for (int b = 0; b <= kFft / 2; ++b) {
      freq_[2 * b] = acc_[b];
      freq_[2 * b + 1] = acc_[kBins + b];
    }
    fftwf_execute_dft_c2r(p.inverse, reinterpret_cast<fftwf_complex*>(freq_), time_);
    std::memcpy(out.data[c], time_ + kQuantum, kQuantum * sizeof(float));
  }
}

}  // namespace sonitap::audio
