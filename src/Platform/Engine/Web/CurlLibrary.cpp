// The curl functions the game calls, forwarded to libcurl opened on first use (see
// LazyLibrary.h): a first frame needs no web transfer, and libcurl brings about thirty
// libraries of its own. Without libcurl every call fails the way curl reports failure
// (a null handle, CURLE_FAILED_INIT), and the first one logs which library is missing.
// A curl function called anywhere in the program needs its forwarder here.
#define CURL_DISABLE_TYPECHECK  // the checking macros would rewrite the definitions below
#include <curl/curl.h>

#include "Platform/Engine/LazyLibrary.h"

#include <cstdarg>

Engine::LazyLibrary& Engine::CurlLibrary() {
  static Engine::LazyLibrary library({"libcurl.so.4", "libcurl-gnutls.so.4", "libcurl.so"},
                                     "Downloads and the online service are unavailable");
  return library;
}

namespace {

Engine::LazyLibrary& Curl() { return Engine::CurlLibrary(); }

template <class F>
F Real(const char* name) {
  return reinterpret_cast<F>(Curl().Symbol(name));
}

// The options of one kind take one argument type (curl's own CURLOPTTYPE ranges); it is
// read as that type and passed on as it came.
template <class Handle, class Option, class Result>
Result ForwardOption(Result (*real)(Handle*, Option, ...), Handle* handle, Option option, va_list args) {
  const long kind = static_cast<long>(option) / 10000 * 10000;
  if (kind == CURLOPTTYPE_LONG) return real(handle, option, va_arg(args, long));
  if (kind == CURLOPTTYPE_FUNCTIONPOINT) return real(handle, option, va_arg(args, void (*)()));
  if (kind == CURLOPTTYPE_OFF_T) return real(handle, option, va_arg(args, curl_off_t));
  return real(handle, option, va_arg(args, void*));  // objects, strings, lists, blobs
}

}  // namespace

#define TS_CURL_FORWARD(ret, name, params, args, missing) TS_LAZY_FORWARD(Curl, ret, name, params, args, missing)

TS_CURL_FORWARD(CURLcode, curl_global_init, (long flags), (flags), CURLE_FAILED_INIT)
TS_LAZY_FORWARD_IF_LOADED(Curl, void, curl_global_cleanup, (void), (), )
TS_LAZY_FORWARD_IF_LOADED(Curl, void, curl_free, (void* p), (p), )

TS_CURL_FORWARD(CURL*, curl_easy_init, (void), (), nullptr)
TS_LAZY_FORWARD_IF_LOADED(Curl, void, curl_easy_cleanup, (CURL * curl), (curl), )
TS_CURL_FORWARD(void, curl_easy_reset, (CURL * curl), (curl), )
TS_CURL_FORWARD(CURLcode, curl_easy_perform, (CURL * curl), (curl), CURLE_FAILED_INIT)
TS_CURL_FORWARD(CURLcode, curl_easy_pause, (CURL * curl, int bitmask), (curl, bitmask), CURLE_FAILED_INIT)
TS_CURL_FORWARD(const char*, curl_easy_strerror, (CURLcode code), (code), "libcurl is not available")
TS_CURL_FORWARD(char*, curl_easy_escape, (CURL * curl, const char* s, int length), (curl, s, length), nullptr)
TS_CURL_FORWARD(char*, curl_easy_unescape, (CURL * curl, const char* s, int length, int* outlength),
                (curl, s, length, outlength), nullptr)

extern "C" CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
  static const auto real = Real<decltype(&curl_easy_setopt)>("curl_easy_setopt");
  if (!real) return CURLE_FAILED_INIT;
  va_list args;
  va_start(args, option);
  CURLcode result = ForwardOption(real, curl, option, args);
  va_end(args);
  return result;
}

extern "C" CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
  static const auto real = Real<decltype(&curl_easy_getinfo)>("curl_easy_getinfo");
  if (!real) return CURLE_FAILED_INIT;
  va_list args;
  va_start(args, info);
  void* out = va_arg(args, void*);  // every CURLINFO takes a pointer to its result
  va_end(args);
  return real(curl, info, out);
}

TS_CURL_FORWARD(curl_slist*, curl_slist_append, (curl_slist * list, const char* data), (list, data), nullptr)
TS_LAZY_FORWARD_IF_LOADED(Curl, void, curl_slist_free_all, (curl_slist * list), (list), )

TS_CURL_FORWARD(CURLM*, curl_multi_init, (void), (), nullptr)
TS_LAZY_FORWARD_IF_LOADED(Curl, CURLMcode, curl_multi_cleanup, (CURLM * multi), (multi), CURLM_BAD_HANDLE)
TS_CURL_FORWARD(CURLMcode, curl_multi_add_handle, (CURLM * multi, CURL* easy), (multi, easy), CURLM_BAD_HANDLE)
TS_CURL_FORWARD(CURLMcode, curl_multi_remove_handle, (CURLM * multi, CURL* easy), (multi, easy), CURLM_BAD_HANDLE)
TS_CURL_FORWARD(CURLMcode, curl_multi_perform, (CURLM * multi, int* running), (multi, running), CURLM_BAD_HANDLE)
TS_CURL_FORWARD(CURLMcode, curl_multi_wait,
                (CURLM * multi, curl_waitfd extra[], unsigned int count, int timeoutMs, int* numfds),
                (multi, extra, count, timeoutMs, numfds), CURLM_BAD_HANDLE)
TS_CURL_FORWARD(CURLMcode, curl_multi_poll,
                (CURLM * multi, curl_waitfd extra[], unsigned int count, int timeoutMs, int* numfds),
                (multi, extra, count, timeoutMs, numfds), CURLM_BAD_HANDLE)
TS_CURL_FORWARD(CURLMcode, curl_multi_wakeup, (CURLM * multi), (multi), CURLM_BAD_HANDLE)
TS_CURL_FORWARD(CURLMsg*, curl_multi_info_read, (CURLM * multi, int* left), (multi, left), nullptr)
TS_CURL_FORWARD(const char*, curl_multi_strerror, (CURLMcode code), (code), "libcurl is not available")

extern "C" CURLMcode curl_multi_setopt(CURLM* multi, CURLMoption option, ...) {
  static const auto real = Real<decltype(&curl_multi_setopt)>("curl_multi_setopt");
  if (!real) return CURLM_BAD_HANDLE;
  va_list args;
  va_start(args, option);
  CURLMcode result = ForwardOption(real, multi, option, args);
  va_end(args);
  return result;
}

TS_CURL_FORWARD(CURLU*, curl_url, (void), (), nullptr)
TS_LAZY_FORWARD_IF_LOADED(Curl, void, curl_url_cleanup, (CURLU * url), (url), )
TS_CURL_FORWARD(CURLUcode, curl_url_set, (CURLU * url, CURLUPart what, const char* part, unsigned int flags),
                (url, what, part, flags), CURLUE_BAD_HANDLE)
TS_CURL_FORWARD(CURLUcode, curl_url_get, (CURLU * url, CURLUPart what, char** part, unsigned int flags),
                (url, what, part, flags), CURLUE_BAD_HANDLE)
TS_CURL_FORWARD(const char*, curl_url_strerror, (CURLUcode code), (code), "libcurl is not available")
