#pragma once

// The render endpoints as OutputDevices, and the text conversions WASAPI needs. Windows only.

#include <mmdeviceapi.h>

#include <string>
#include <string_view>
#include <vector>

#include "audio/output/output_devices.hpp"

namespace sonitap::audio::windows {

std::string utf8(const wchar_t* text);
std::wstring wide(std::string_view text);

// The active render endpoints: name is the endpoint id, description its friendly name.
std::vector<OutputDevice> list_render_devices(IMMDeviceEnumerator* enumerator);

// Holds one COM interface and releases it.
template <class T>
class Com {
 public:
  Com() = default;
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  ~Com() { reset(); }
  void reset() {
    if (p_) p_->Release();
    p_ = nullptr;
  }
  T** put() {
    reset();
    return &p_;
  }
  void** put_void() { return reinterpret_cast<void**>(put()); }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

}  // namespace sonitap::audio::windows
