// A shared library opened on its first use instead of at exec. Every library linked at
// exec costs the dynamic loader relocations and symbol look-ups before main, and the
// mixer and curl bring dozens of their own (decoders, TLS, name services) that the first
// frame never needs. The functions the code calls are defined by small forwarders
// (Audio/MixerLibrary.cpp, Web/CurlLibrary.cpp) that find the real ones here, so the
// code that uses them is written as if the library were linked.
//
// Thread-safe: the first use may come from a worker (an image download).
#pragma once

#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

namespace Engine {

class LazyLibrary {
 public:
  // `names`: the file names to try, in order (the soname first). `purpose`: what does not
  // work without the library, for the error message.
  LazyLibrary(std::initializer_list<const char*> names, std::string purpose);
  LazyLibrary(const LazyLibrary&) = delete;
  LazyLibrary& operator=(const LazyLibrary&) = delete;
  // Kept open to the end of the process: its functions may run in atexit handlers.
  ~LazyLibrary() = default;

  // Opens the library if no one has tried yet; false when it cannot be opened. A failure
  // is logged once, as an Error naming the library, why, and what stops working; `quiet`
  // leaves that to the next call (a worker opening it ahead of use does not log).
  bool Load(bool quiet = false);
  // The library's function `name`, or nullptr when the library or the function is missing.
  void* Symbol(const char* name);
  // Why the library is not loaded ("" when it is, or has not been tried).
  std::string Error();
  // Whether Load has opened it (without trying).
  bool IsLoaded();

 private:
  std::vector<std::string> _names;
  std::string _purpose;
  std::mutex _mutex;
  bool _tried = false;
  bool _reported = false;
  void* _handle = nullptr;
  std::string _error;
};

// The libraries of the forwarders (Audio/MixerLibrary.cpp, Web/CurlLibrary.cpp).
LazyLibrary& MixerLibrary();
LazyLibrary& CurlLibrary();

// Whether a shared library whose file name starts with `prefix` ("libcurl.so") is mapped
// into this process now, whoever loaded it.
bool IsSharedLibraryMapped(const std::string& prefix);

}  // namespace Engine

// Defines the C function `name` (declared by the library's header) as a forwarder to the
// library's own: `library` names a function returning the LazyLibrary, `params` and
// `args` are the parameter and argument lists in parentheses, `missing` what it returns
// when the library or function is missing (empty for void).
#define TS_LAZY_FORWARD(library, ret, name, params, args, missing)                         \
  extern "C" ret name params {                                                             \
    static const auto real = reinterpret_cast<decltype(&name)>(library().Symbol(#name));   \
    if (!real) return missing;                                                             \
    return real args;                                                                      \
  }
// The same for a release function: it does nothing (and opens nothing) while the library
// has not been opened.
#define TS_LAZY_FORWARD_IF_LOADED(library, ret, name, params, args, missing) \
  extern "C" ret name params {                                               \
    if (!library().IsLoaded()) return missing;                               \
    static const auto real = reinterpret_cast<decltype(&name)>(library().Symbol(#name)); \
    if (!real) return missing;                                               \
    return real args;                                                        \
  }
