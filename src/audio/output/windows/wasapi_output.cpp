#include "audio/output/windows/wasapi_output.hpp"

#include <windows.h>
#include <audioclient.h>
#include <avrt.h>
#include <mmdeviceapi.h>
#include <mmreg.h>

#include <algorithm>
#include <utility>

#include "audio/output/windows/wasapi_devices.hpp"

namespace sonitap::audio {

using windows::Com;

namespace {

constexpr double kHundredNs = 1e7;  // REFERENCE_TIME units per second

// Interleaved float stereo, the graph's own format.
WAVEFORMATEX float_stereo(double rate) {
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
  format.nChannels = 2;
  format.nSamplesPerSec = static_cast<DWORD>(rate);
  format.wBitsPerSample = 32;
  format.nBlockAlign = 2 * sizeof(float);
  format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
  return format;
}

// Processor time of the calling thread, so a render step preempted by other programs does
// not count as our own slowness. The system counts it in scheduler ticks, so only steps
// that ran far past their time show.
std::uint64_t thread_cpu_ns() {
  FILETIME created, exited, kernel, user;
  if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return 0;
  const auto ticks = [](FILETIME t) { return (std::uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
  return (ticks(kernel) + ticks(user)) * 100;
}

std::uint64_t now_ns() {
  static const LONGLONG frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f.QuadPart;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return std::uint64_t(double(t.QuadPart) * 1e9 / double(frequency));
}

bool device_lost(HRESULT hr) {
  return hr == AUDCLNT_E_DEVICE_INVALIDATED || hr == AUDCLNT_E_SERVICE_NOT_RUNNING;
}

}  // namespace

// One opened stream on one device; render thread only.
struct WasapiOutput::Stream {
  Com<IMMDeviceEnumerator> enumerator;
  Com<IAudioClient> client;
  Com<IAudioRenderClient> render;
  HANDLE ready = nullptr;  // signalled by the engine every period
  UINT32 buffer_frames = 0;
  std::size_t period = 0;
  ~Stream() {
    if (client) client->Stop();
    if (ready) CloseHandle(ready);
  }
};

WasapiOutput::WasapiOutput() : WasapiOutput(Options{}) {}
WasapiOutput::WasapiOutput(Options options) : options_(options) {}
WasapiOutput::~WasapiOutput() { stop(); }

double WasapiOutput::engine_sample_rate() {
  const HRESULT init = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  double rate = 0;
  {
    Com<IMMDeviceEnumerator> enumerator;
    Com<IMMDevice> device;
    Com<IAudioClient> client;
    WAVEFORMATEX* mix = nullptr;
    if (SUCCEEDED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                   enumerator.put_void())) &&
        SUCCEEDED(enumerator->GetDefaultAudioEndpoint(eRender, eConsole, device.put())) &&
        SUCCEEDED(device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, client.put_void())) &&
        SUCCEEDED(client->GetMixFormat(&mix))) {
      rate = mix->nSamplesPerSec;
      CoTaskMemFree(mix);
    }
  }
  if (SUCCEEDED(init)) CoUninitialize();
  return rate;
}

bool WasapiOutput::start(double sample_rate, RenderFn render, FailureFn on_failure) {
  stop();
  render_ = std::move(render);
  on_failure_ = std::move(on_failure);
  stop_event_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  reopen_event_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  underruns_ = 0;
  audible_underruns_ = 0;
  render_underruns_ = 0;
  rests_ = 0;
  std::promise<bool> started;
  auto result = started.get_future();
  thread_ = std::thread([this, sample_rate, &started] { run(sample_rate, &started); });
  if (result.get()) return true;
  stop();
  return false;
}

void WasapiOutput::stop() {
  if (thread_.joinable()) {
    SetEvent(stop_event_);
    thread_.join();
  }
  for (void** event : {&stop_event_, &reopen_event_}) {
    if (*event) CloseHandle(*event);
    *event = nullptr;
  }
  std::lock_guard lock(devices_mutex_);
  devices_.listed = false;
  devices_.devices.clear();
  devices_.playing.clear();
}

double WasapiOutput::latency() const { return latency_s_.load(std::memory_order_relaxed); }

void WasapiOutput::choose_device(std::string name) {
  {
    std::lock_guard lock(devices_mutex_);
    devices_.chosen = std::move(name);
    remember_chosen_description(devices_);
  }
  if (reopen_event_) SetEvent(reopen_event_);
  tell_devices();
}

OutputDevices WasapiOutput::devices() const {
  std::lock_guard lock(devices_mutex_);
  return devices_;
}

void WasapiOutput::tell_devices() {
  if (on_devices_) on_devices_(devices());
}

void WasapiOutput::run(double rate, std::promise<bool>* started) {
  const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  // The multimedia scheduler's "Pro Audio" class: the thread keeps its time slots when the
  // machine is busy. Without it the thread runs at its normal priority.
  DWORD task_index = 0;
  HANDLE task = AvSetMmThreadCharacteristicsW(L"Pro Audio", &task_index);
  pro_audio_ = task != nullptr;

  enum class Outcome { Stop, Reopen, Failed };
  const HANDLE stop = stop_event_;
  const HANDLE reopen = reopen_event_;
  const HANDLE wake = LongToHandle(wake_signal().fd());
  bool first = true;
  for (;;) {
    Stream stream;
    // Open on the chosen device while it is there, else on the default one.
    bool ok = SUCCEEDED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
                                         __uuidof(IMMDeviceEnumerator), stream.enumerator.put_void()));
    Com<IMMDevice> device;
    if (ok) {
      std::string use;
      {
        std::lock_guard lock(devices_mutex_);
        devices_.devices = windows::list_render_devices(stream.enumerator.get());
        devices_.listed = true;
        remember_chosen_description(devices_);
        use = std::string(device_to_use(devices_.devices, devices_.chosen));
      }
      ok = SUCCEEDED(use.empty() ? stream.enumerator->GetDefaultAudioEndpoint(eRender, eConsole, device.put())
                                 : stream.enumerator->GetDevice(windows::wide(use).c_str(), device.put()));
      if (ok) {
        LPWSTR id = nullptr;
        if (SUCCEEDED(device->GetId(&id))) {
          std::lock_guard lock(devices_mutex_);
          devices_.playing = windows::utf8(id);
          CoTaskMemFree(id);
        }
      }
    }
    ok = ok && SUCCEEDED(device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, stream.client.put_void()));
    WAVEFORMATEX format = float_stereo(rate);
    WAVEFORMATEX* mix = nullptr;
    if (ok) ok = SUCCEEDED(stream.client->GetMixFormat(&mix));
    bool initialized = false;
    low_latency_ = false;
    if (ok && mix->nSamplesPerSec == format.nSamplesPerSec) {
      // The engine's rate: IAudioClient3 may run at the smallest period the device allows.
      Com<IAudioClient3> client3;
      UINT32 default_period = 0, fundamental = 0, min_period = 0, max_period = 0;
      if (SUCCEEDED(stream.client->QueryInterface(__uuidof(IAudioClient3), client3.put_void())) &&
          SUCCEEDED(client3->GetSharedModeEnginePeriod(&format, &default_period, &fundamental, &min_period,
                                                       &max_period)) &&
          SUCCEEDED(client3->InitializeSharedAudioStream(AUDCLNT_STREAMFLAGS_EVENTCALLBACK, min_period, &format,
                                                         nullptr))) {
        initialized = true;
        low_latency_ = true;
        stream.period = min_period;
      }
    }
    if (mix) CoTaskMemFree(mix);
    if (ok && !initialized) {
      // Any other rate or layout: the engine converts, at its default period.
      const REFERENCE_TIME duration =
          REFERENCE_TIME(double(options_.max_target_frames) / rate * kHundredNs);
      ok = SUCCEEDED(stream.client->Initialize(
          AUDCLNT_SHAREMODE_SHARED,
          AUDCLNT_STREAMFLAGS_EVENTCALLBACK | AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM | AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY,
          duration, 0, &format, nullptr));
      REFERENCE_TIME default_period = 0, min_period = 0;
      if (ok && SUCCEEDED(stream.client->GetDevicePeriod(&default_period, &min_period)))
        stream.period = static_cast<std::size_t>(double(default_period) / kHundredNs * rate + 0.5);
    }
    if (ok) {
      stream.ready = CreateEventW(nullptr, FALSE, FALSE, nullptr);
      ok = stream.ready && SUCCEEDED(stream.client->SetEventHandle(stream.ready)) &&
           SUCCEEDED(stream.client->GetBufferSize(&stream.buffer_frames)) &&
           SUCCEEDED(stream.client->GetService(__uuidof(IAudioRenderClient), stream.render.put_void()));
    }
    if (first) {
      started->set_value(ok);
      first = false;
      if (!ok) break;
    } else if (!ok) {
      if (on_failure_) on_failure_();
      break;
    }
    tell_devices();

    // The buffering policy in device periods: at least one period, at most the buffer.
    const std::size_t buffer = stream.buffer_frames;
    const std::size_t period = std::clamp<std::size_t>(stream.period, 1, buffer);
    period_frames_ = period;
    const std::size_t start_target = std::min(std::max(options_.target_frames, period), buffer);
    const std::size_t soft = std::min(std::max(options_.soft_max_target_frames, start_target + period), buffer);
    const std::size_t hard = std::min(std::max(options_.max_target_frames, soft), buffer);
    BufferPolicy policy({start_target, period, soft, hard, static_cast<std::size_t>(options_.quiet_seconds * rate),
                         static_cast<std::size_t>(options_.longest_quiet_seconds * rate)});
    target_frames_ = policy.target();
    REFERENCE_TIME stream_latency = 0;
    stream.client->GetStreamLatency(&stream_latency);
    const auto update_latency = [&] {
      latency_s_ = double(stream_latency) / kHundredNs + double(policy.target()) / rate;
    };
    update_latency();

    std::size_t silent_frames = 0;
    bool wrote = false;
    // Renders what keeps the buffer at the target.
    enum class Step { Played, Rest, Lost };
    const auto top_up = [&]() -> Step {
      UINT32 padding = 0;
      HRESULT hr = stream.client->GetCurrentPadding(&padding);
      if (FAILED(hr)) return device_lost(hr) ? Step::Lost : Step::Played;
      if (padding == 0 && wrote) {
        underruns_.fetch_add(1, std::memory_order_relaxed);
        if (policy.underrun()) update_latency();
        audible_underruns_ = policy.audible_underruns();
        render_underruns_ = policy.render_underruns();
      }
      target_frames_ = policy.target();
      if (padding >= policy.target()) return Step::Played;
      const UINT32 frames = static_cast<UINT32>(std::min<std::size_t>(policy.target() - padding, buffer - padding));
      BYTE* data = nullptr;
      hr = stream.render->GetBuffer(frames, &data);
      if (FAILED(hr)) return device_lost(hr) ? Step::Lost : Step::Played;
      // Input queued before this point is rendered now; a later key raises it again.
      wake_signal().clear();
      auto* samples = reinterpret_cast<float*>(data);
      const std::uint64_t cpu_before = thread_cpu_ns();
      const bool scheduled = render_(samples, frames);
      const bool overran = double(thread_cpu_ns() - cpu_before) > double(frames) / rate * 1e9;
      const bool sounding = audible(samples, std::size_t(frames) * 2);
      stream.render->ReleaseBuffer(frames, 0);
      wrote = true;
      silent_frames = sounding ? 0 : silent_frames + frames;
      if (policy.rendered(frames, sounding, overran)) update_latency();
      const bool rest = !scheduled && double(silent_frames) >= options_.rest_after_seconds * rate;
      return rest ? Step::Rest : Step::Played;
    };

    enum class Flow { Playing, Resting, Stopped };
    Flow flow = Flow::Playing;
    std::uint64_t rest_started = 0;
    Outcome outcome = Outcome::Stop;
    bool alive = true;
    const auto step = [&] {
      switch (top_up()) {
        case Step::Played: break;
        case Step::Rest:
          rests_.fetch_add(1, std::memory_order_relaxed);
          flow = Flow::Resting;
          rest_started = now_ns();
          wrote = false;  // running dry now is on purpose
          break;
        case Step::Lost: alive = false; break;
      }
    };
    // A first block, so the engine starts with sound ready.
    step();
    if (alive && FAILED(stream.client->Start())) alive = false;
    while (alive) {
      if (flow == Flow::Playing) {
        const HANDLE waits[] = {stop, reopen, stream.ready};
        const DWORD r = WaitForMultipleObjects(3, waits, FALSE, 200);
        if (r == WAIT_OBJECT_0) break;
        if (r == WAIT_OBJECT_0 + 1) {
          outcome = Outcome::Reopen;
          break;
        }
        step();
        continue;
      }
      // Resting: the engine plays out what it holds, then silence; nothing is rendered until
      // input or a command wakes the output.
      const HANDLE waits[] = {stop, reopen, wake};
      DWORD timeout = INFINITE;
      if (flow == Flow::Resting) {
        const double rested_s = double(now_ns() - rest_started) / 1e9;
        timeout = DWORD(std::max(0.0, options_.stop_after_seconds - rested_s) * 1000);
      }
      const DWORD r = WaitForMultipleObjects(3, waits, FALSE, timeout);
      if (r == WAIT_OBJECT_0) break;
      if (r == WAIT_OBJECT_0 + 1) {
        outcome = Outcome::Reopen;
        break;
      }
      if (r == WAIT_TIMEOUT) {
        // A long rest: the stream stops and the engine may rest too. What it held is
        // dropped, so the next sound starts from an empty buffer.
        stream.client->Stop();
        stream.client->Reset();
        flow = Flow::Stopped;
        continue;
      }
      const bool was_stopped = flow == Flow::Stopped;
      flow = Flow::Playing;
      silent_frames = 0;
      if (policy.rested(static_cast<std::size_t>(double(now_ns() - rest_started) / 1e9 * rate))) update_latency();
      step();
      if (alive && was_stopped && FAILED(stream.client->Start())) alive = false;
    }
    if (!alive) outcome = Outcome::Failed;
    if (outcome == Outcome::Stop) break;
    if (outcome == Outcome::Failed) {
      if (on_failure_) on_failure_();
      break;
    }
  }
  if (task) AvRevertMmThreadCharacteristics(task);
  if (SUCCEEDED(com)) CoUninitialize();
}

}  // namespace sonitap::audio
