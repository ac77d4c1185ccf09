/*
 * Performs small GETs into memory and holds the URL and curl rules that bundle transfers share.
 * Fetch owns a curl handle together with the buffers its callbacks fill, and turns curl's result
 * code into a FetchResult. FetchAsync wraps it in a FetchTransfer driven by WebTransfers and
 * awaits its completion source, while FetchBlocking runs the same Fetch directly. Both check the
 * URL before creating a handle.
 */
#include "Platform/Packages/HttpFetch.h"

#include "Platform/Async/Scheduler.h"
#include "Platform/Engine/Web/WebTransfers.h"

#include <curl/curl.h>

#include <memory>

namespace Packages {
namespace {

bool IsLoopbackHost(const std::string& host) {
  return host == "localhost" || host.rfind("127.", 0) == 0 || host == "[::1]" || host == "::1";
}

// Prepare gives curl pointers to this object and its ErrorBuffer, so it must stay at the same
// address until the transfer is over.
struct Fetch {
  CURL* Easy = nullptr;
  int64_t MaxBytes = 0;
  std::string Body;
  std::string StatusLine;
  bool TooLarge = false;
  char ErrorBuffer[CURL_ERROR_SIZE] = {0};

  ~Fetch() {
    if (Easy) curl_easy_cleanup(Easy);
  }

  static size_t OnData(char* data, size_t size, size_t count, void* self) {
    auto* f = static_cast<Fetch*>(self);
    size_t n = size * count;
    // Tested before appending, so Body stays within the limit; a body of exactly MaxBytes still
    // passes. Returning 0 makes curl abort, and TooLarge remembers why.
    if (static_cast<int64_t>(f->Body.size() + n) > f->MaxBytes) {
      f->TooLarge = true;
      return 0;
    }
    f->Body.append(data, n);
    return n;
  }
  static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
    auto* f = static_cast<Fetch*>(self);
    std::string line(data, size * count);
    if (line.rfind("HTTP/", 0) == 0) {
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      f->StatusLine = line;  // the last response's, after redirects
    }
    return size * count;
  }

  bool Prepare(const std::string& url, int64_t maxBytes, const TransferPolicy& policy) {
    Easy = curl_easy_init();
    if (!Easy) return false;
    MaxBytes = maxBytes;
    curl_easy_setopt(Easy, CURLOPT_URL, url.c_str());
    ConfigureEasy(Easy, url, policy);
    curl_easy_setopt(Easy, CURLOPT_WRITEFUNCTION, &Fetch::OnData);
    curl_easy_setopt(Easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(Easy, CURLOPT_HEADERFUNCTION, &Fetch::OnHeader);
    curl_easy_setopt(Easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(Easy, CURLOPT_ERRORBUFFER, ErrorBuffer);
    // Makes a status of 400 or above an error, so an error page does not come back as the
    // requested file.
    curl_easy_setopt(Easy, CURLOPT_FAILONERROR, 1L);
    return true;
  }

  // Moves Body out, so it is meant to be called once. TooLarge is looked at before the code
  // because curl itself reports just a write error for it.
  FetchResult Result(CURLcode code) {
    FetchResult r;
    if (code == CURLE_OK) {
      r.Ok = true;
      r.Body = std::move(Body);
      return r;
    }
    if (TooLarge)
      r.Error = "larger than " + std::to_string(MaxBytes) + " bytes";
    else if (code == CURLE_HTTP_RETURNED_ERROR && !StatusLine.empty())
      r.Error = StatusLine;
    else
      r.Error = ErrorBuffer[0] ? std::string(ErrorBuffer) : std::string(curl_easy_strerror(code));
    return r;
  }
};

class FetchTransfer final : public Engine::WebTransfer {
 public:
  Fetch State;
  Async::CompletionSource<FetchResult> Done;

 protected:
  // Runs when the transfer ends and completes the source that FetchAsync is awaiting.
  void OnTransferDone(int curlCode) override { Done.SetResult(State.Result(static_cast<CURLcode>(curlCode))); }
  void OnTransferAbandoned() override {}
};

}  // namespace

std::string CheckServerUrl(const std::string& url, const TransferPolicy& policy) {
  CURLU* u = curl_url();
  std::string error;
  // Without flags curl demands a scheme, so "example.org/files" is refused here rather than
  // guessed to be http.
  if (!u || curl_url_set(u, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
    error = "'" + url + "' is not a URL";
  } else {
    char* scheme = nullptr;
    char* host = nullptr;
    curl_url_get(u, CURLUPART_SCHEME, &scheme, 0);
    curl_url_get(u, CURLUPART_HOST, &host, 0);
    std::string s = scheme ? scheme : "", h = host ? host : "";
    // ftp is refused under any policy, https passes, and plain http passes for a loopback host or
    // when AllowInsecureHttp is set.
    if (s != "http" && s != "https")
      error = "the package server must be http(s), not '" + s + "'";
    else if (s == "http" && !policy.AllowInsecureHttp && !IsLoopbackHost(h))
      error = "the package server " + h + " must use https (set allowInsecurePackageServer to allow http)";
    // curl_url_get allocates these strings, so they are released with curl_free; the std::string
    // copies above are used for the message.
    curl_free(scheme);
    curl_free(host);
  }
  if (u) curl_url_cleanup(u);
  return error;
}

std::string JoinUrl(const std::string& base, const std::string& file) {
  if (!base.empty() && base.back() == '/') return base + file;
  return base + "/" + file;
}

void ConfigureEasy(void* handle, const std::string& url, const TransferPolicy& policy) {
  CURL* easy = static_cast<CURL*>(handle);
  // Limits the first request; redirects have their own list below.
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // A loopback or explicitly insecure server may redirect to http; anything else only to https.
  bool httpRedirects = policy.AllowInsecureHttp || url.rfind("http://", 0) == 0;
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, httpRedirects ? "http,https" : "https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
  // Keeps curl from using signals for its time-outs, which would be a hazard in a program with
  // several threads.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(policy.ConnectTimeoutSeconds));
  // With 0 the option is left unset and curl has no overall limit. A long transfer is then bounded
  // by the stall rule below.
  if (policy.TimeoutSeconds > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT, static_cast<long>(policy.TimeoutSeconds));
  if (policy.StallSeconds > 0) {
    // Ends a transfer that has practically stopped, while a slow one that still moves may go on.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(policy.StallSeconds));
  }
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "towerstack-packages/1");
}

// The arguments are taken by value because the coroutine may outlive the caller's own strings.
Async::Task<FetchResult> FetchAsync(std::string url, int64_t maxBytes, TransferPolicy policy) {
  if (std::string error = CheckServerUrl(url, policy); !error.empty()) {
    // Failures found at once also wait a frame, so the caller is resumed later whether or not a
    // transfer was started.
    auto wait = Async::NextFrame();
    co_await wait;
    co_return FetchResult{false, "", error};
  }
  // Shared with the transfer service; this copy lives in the coroutine until the result is there,
  // which keeps the buffers curl writes to alive.
  auto transfer = std::make_shared<FetchTransfer>();
  if (!transfer->State.Prepare(url, maxBytes, policy) ||
      !Engine::WebTransfers::Current().Add(transfer, transfer->State.Easy)) {
    auto wait = Async::NextFrame();
    co_await wait;
    co_return FetchResult{false, "", "the transfer could not start"};
  }
  auto done = transfer->Done.Wait();
  FetchResult result = co_await done;
  co_return result;
}

FetchResult FetchBlocking(const std::string& url, int64_t maxBytes, const TransferPolicy& policy) {
  if (std::string error = CheckServerUrl(url, policy); !error.empty()) return {false, "", error};
  Fetch fetch;
  if (!fetch.Prepare(url, maxBytes, policy)) return {false, "", "the transfer could not start"};
  // Runs the handle on its own, outside the main loop's multi handle, so other transfers are not
  // advanced by this call.
  return fetch.Result(curl_easy_perform(fetch.Easy));
}

}  // namespace Packages
