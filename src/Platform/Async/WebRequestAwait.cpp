/*
 * Turns a callback-style image download into an awaitable task. The completion callback ends the
 * wait, cancellation disposes the request, and the second token check turns cancellation into an
 * exception.
 */
#include "Platform/Async/WebRequestAwait.h"

#include "Platform/Async/Scheduler.h"

namespace Async {

Task<void> SendAsync(std::shared_ptr<Engine::WebImageRequest> request, CancellationToken token) {
  token.ThrowIfCancellationRequested();
  CompletionSource<bool> done;
  request->Send([done](Engine::WebImageRequest&) mutable { done.SetResult(true); });
  uint32_t registration = token.Register([request] { request->Dispose(); });
  Task<bool> wait = done.Wait();
  co_await std::move(wait);
  token.Unregister(registration);
  token.ThrowIfCancellationRequested();
}

}  // namespace Async
