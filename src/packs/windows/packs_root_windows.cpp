// The packs folder on Windows: %APPDATA%\Sonitap\packs, the user's roaming application data
// as the shell names it (the variable itself may be missing or stale).

#include <windows.h>
#include <shlobj.h>

#include <cstdlib>

#include "packs/pack_store.hpp"

namespace sonitap::packs {

std::filesystem::path default_packs_root() {
  std::filesystem::path app_data;
  PWSTR folder = nullptr;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &folder)))
    app_data = folder;
  CoTaskMemFree(folder);
  if (app_data.empty()) {
    const wchar_t* variable = _wgetenv(L"APPDATA");
    if (variable != nullptr) app_data = variable;
  }
  return app_data / L"Sonitap" / L"packs";
}

}  // namespace sonitap::packs
