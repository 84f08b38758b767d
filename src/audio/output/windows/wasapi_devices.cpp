#include "audio/output/windows/wasapi_devices.hpp"

// The property keys are defined here, not in a library.
#include <initguid.h>
#include <functiondiscoverykeys_devpkey.h>
#include <propvarutil.h>
#include <windows.h>

namespace sonitap::audio::windows {

std::string utf8(const wchar_t* text) {
  if (text == nullptr || *text == L'\0') return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string out(static_cast<std::size_t>(size - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  return out;
}

std::wstring wide(std::string_view text) {
  if (text.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
  return out;
}

std::vector<OutputDevice> list_render_devices(IMMDeviceEnumerator* enumerator) {
  std::vector<OutputDevice> devices;
  Com<IMMDeviceCollection> collection;
  if (FAILED(enumerator->EnumAudioEndpoints(eRender, DEVICE_STATE_ACTIVE, collection.put()))) return devices;
  UINT count = 0;
  collection->GetCount(&count);
  for (UINT i = 0; i < count; ++i) {
    Com<IMMDevice> device;
    if (FAILED(collection->Item(i, device.put()))) continue;
    LPWSTR id = nullptr;
    if (FAILED(device->GetId(&id))) continue;
    OutputDevice entry{utf8(id), {}};
    CoTaskMemFree(id);
    Com<IPropertyStore> properties;
    if (SUCCEEDED(device->OpenPropertyStore(STGM_READ, properties.put()))) {
      PROPVARIANT value;
      PropVariantInit(&value);
      if (SUCCEEDED(properties->GetValue(PKEY_Device_FriendlyName, &value)) && value.vt == VT_LPWSTR)
        entry.description = utf8(value.pwszVal);
      PropVariantClear(&value);
    }
    if (entry.description.empty()) entry.description = entry.name;
    devices.push_back(std::move(entry));
  }
  return devices;
}

}  // namespace sonitap::audio::windows
