#include "Platform/Engine/Web/WebTransfers.h"

#include "Platform/Core/Log.h"
#include "Platform/Engine/Application.h"

#include <curl/curl.h>

#include <chrono>

namespace Engine {
namespace {

// curl_global_init is not thread-safe and must come before any other curl call; once per
// process, released at exit.
struct CurlGlobal {
  CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
  ~CurlGlobal() { curl_global_cleanup(); }
};

void EnsureCurl() { static CurlGlobal global; }

}  // namespace

WebTransfers::WebTransfers() {
  EnsureCurl();
  _multi = curl_multi_init();
  if (!_multi) Core::Log::Error("Web transfers unavailable: curl_multi_init failed");
  _hook = Application::Current().AddHook(FramePhase::Input, [this] { Poll(); }, -50);
}

WebTransfers::~WebTransfers() {
  if (auto* app = Application::TryCurrent()) app->RemoveHook(_hook);
  auto active = std::move(_active);
  _active.clear();
  for (auto& [easy, transfer] : active) {
    if (_multi) curl_multi_remove_handle(static_cast<CURLM*>(_multi), static_cast<CURL*>(easy));
    transfer->OnTransferAbandoned();
  }
  _deferred.clear();
  if (_multi) curl_multi_cleanup(static_cast<CURLM*>(_multi));
}

WebTransfers& WebTransfers::Current() { return Application::Current().Service<WebTransfers>(); }

WebTransfers* WebTransfers::TryCurrent() {
  auto* app = Application::TryCurrent();
  return app ? &app->Service<WebTransfers>() : nullptr;
}

bool WebTransfers::Add(std::shared_ptr<WebTransfer> transfer, void* easy) {
  if (!_multi || !easy) return false;
  CURLMcode rc = curl_multi_add_handle(static_cast<CURLM*>(_multi), static_cast<CURL*>(easy));
  if (rc != CURLM_OK) {
    Core::Log::Warning("Web transfer could not start: {}", curl_multi_strerror(rc));
    return false;
  }
  _active[easy] = std::move(transfer);
  return true;
}

void WebTransfers::Remove(void* easy) {
  auto it = _active.find(easy);
  if (it == _active.end()) return;
  curl_multi_remove_handle(static_cast<CURLM*>(_multi), static_cast<CURL*>(easy));
  _active.erase(it);
}

void WebTransfers::Defer(std::function<void()> fn) { _deferred.push_back(std::move(fn)); }

void WebTransfers::Poll() {
  auto* multi = static_cast<CURLM*>(_multi);
  if (multi && !_active.empty()) {
    int running = 0;
    curl_multi_perform(multi, &running);
    // One perform reads at most one buffer per transfer: go on while data is waiting, for
    // a short while, so that a download is not held to a buffer per frame.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
    while (running > 0 && std::chrono::steady_clock::now() < until) {
      int ready = 0;
      if (curl_multi_wait(multi, nullptr, 0, 0, &ready) != CURLM_OK || ready == 0) break;
      curl_multi_perform(multi, &running);
    }
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      CURL* easy = msg->easy_handle;
      CURLcode code = msg->data.result;
      auto it = _active.find(easy);
      if (it == _active.end()) continue;
      auto transfer = std::move(it->second);
      _active.erase(it);
      curl_multi_remove_handle(multi, easy);
      try {
        transfer->OnTransferDone(static_cast<int>(code));
      } catch (const std::exception& e) {
        Core::Log::Exception(e, "web transfer completion");
      }
    }
  }
  // Deferred work queued while these run waits for the next poll.
  auto deferred = std::move(_deferred);
  _deferred.clear();
  for (auto& fn : deferred) {
    try {
      fn();
    } catch (const std::exception& e) {
      Core::Log::Exception(e, "web transfer completion");
    }
  }
}

}  // namespace Engine
