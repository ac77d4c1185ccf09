// The one driver of web transfers: a libcurl multi handle polled once per frame at the
// Input phase of the main loop (Application.h, step 1). Transfers make progress and
// finish only inside that poll, so completion callbacks always run on the main thread,
// at a later frame than the one that started them, and our code needs no threads or
// locks. An application service: a test that makes a new application gets a fresh one.
//
// When the application ends, transfers still running are dropped without calling back
// (there is no later frame to call back on); see WebTransfer::OnTransferAbandoned.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace Engine {

class WebTransfers;

// One easy handle driven by WebTransfers. The owner keeps the handle; WebTransfers keeps
// the transfer alive while it runs.
class WebTransfer {
 public:
  virtual ~WebTransfer() = default;

 protected:
  friend class WebTransfers;
  // Called from the poll when curl has finished the transfer (`curlCode` is a CURLcode).
  // The handle has already been taken off the multi handle.
  virtual void OnTransferDone(int curlCode) = 0;
  // Called when the application ends with the transfer still running; no callback may
  // reach game code from here.
  virtual void OnTransferAbandoned() = 0;
};

class WebTransfers {
 public:
  WebTransfers();
  ~WebTransfers();
  WebTransfers(const WebTransfers&) = delete;
  WebTransfers& operator=(const WebTransfers&) = delete;

  static WebTransfers& Current();
  static WebTransfers* TryCurrent();

  // `easy` is a CURL* configured by the caller. False when curl refused the handle.
  bool Add(std::shared_ptr<WebTransfer> transfer, void* easy);
  // Takes a running handle off the multi handle; no completion follows.
  void Remove(void* easy);
  // Runs `fn` in the next poll: how failures found before any network step still
  // answer at a later frame.
  void Defer(std::function<void()> fn);

  // One step of every transfer, then completions. The Input hook calls it every frame.
  void Poll();
  size_t ActiveCount() const { return _active.size(); }

 private:
  void* _multi = nullptr;
  uint32_t _hook = 0;
  std::map<void*, std::shared_ptr<WebTransfer>> _active;
  std::vector<std::function<void()>> _deferred;
};

}  // namespace Engine
