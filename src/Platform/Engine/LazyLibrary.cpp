/*
 * Opens a shared library with dlopen at the first Load, finds its functions with dlsym, and logs
 * what could not be found. Symbol goes through Load, so a lookup alone is enough to open the
 * library. One mutex guards the state of the attempt; messages are copied while it is held and
 * logged after it is released.
 */
#include "Platform/Engine/LazyLibrary.h"

#include "Platform/Core/Log.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace Engine {

LazyLibrary::LazyLibrary(std::initializer_list<const char*> names, std::string purpose)
    : _names(names.begin(), names.end()), _purpose(std::move(purpose)) {}

bool LazyLibrary::Load(bool quiet) {
  std::string failure;
  {
    std::lock_guard lock(_mutex);
    // A failed attempt leaves _tried set too, so later calls answer from the stored result and do
    // not search again.
    if (!_tried) {
      _tried = true;
      std::string reasons;
      for (const std::string& name : _names) {
        // Local: the library's symbols must not interpose on the forwarders of the same name.
        _handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (_handle) break;
        // dlerror forgets its message once read, so it is read one time for each name that failed.
        const char* why = dlerror();
        reasons += (reasons.empty() ? "" : "; ") + std::string(why ? why : name + ": not found");
      }
      if (!_handle) _error = "the shared library " + _names.front() + " could not be loaded (" + reasons + ")";
    }
    if (_handle) return true;
    // A quiet failure leaves _reported false, so the next call that is not quiet still logs it.
    if (quiet || _reported) return false;
    _reported = true;
    failure = _error;
  }
  Core::Log::Error("{}: {}", _purpose, failure);
  return false;
}

void* LazyLibrary::Symbol(const char* name) {
  if (!Load()) return nullptr;
  void* symbol = dlsym(_handle, name);
  if (!symbol) {
    std::string failure;
    {
      std::lock_guard lock(_mutex);
      failure = _names.front() + " has no function " + name;
    }
    Core::Log::Error("{}: {}", _purpose, failure);
  }
  return symbol;
}

std::string LazyLibrary::Error() {
  std::lock_guard lock(_mutex);
  return _error;
}

bool LazyLibrary::IsLoaded() {
  std::lock_guard lock(_mutex);
  return _handle != nullptr;
}

bool IsSharedLibraryMapped(const std::string& prefix) {
  struct Search {
    const std::string* Prefix;
    bool Found = false;
  } search{&prefix};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* s = static_cast<Search*>(data);
        const char* path = info->dlpi_name ? info->dlpi_name : "";
        const char* slash = std::strrchr(path, '/');
        // "/usr/lib/libcurl.so.4" is cut to "libcurl.so.4", which matches the prefix "libcurl.so".
        std::string_view file = slash ? slash + 1 : path;
        if (file.substr(0, s->Prefix->size()) == *s->Prefix) s->Found = true;
        return s->Found ? 1 : 0;
      },
      &search);
  return search.Found;
}

}  // namespace Engine
