// Awaiting a web image download from a task.
//
//   auto request = Engine::WebImageRequest::Create(url);
//   co_await Async::SendAsync(request);   // resumes at the task point of the frame it finished
//   if (request->Result() == Engine::WebRequestResult::Success) ...
//   request->Dispose();
//
// Failures of the download are result states on the request, not exceptions. What Send
// throws (a text that is no URL, a second send) reaches the awaiting task. A cancelled
// token aborts the download and ends the wait with OperationCanceledError.
#pragma once

#include "Platform/Async/Cancellation.h"
#include "Platform/Async/Task.h"
#include "Platform/Engine/Web/WebImageRequest.h"

#include <memory>

namespace Async {

Task<void> SendAsync(std::shared_ptr<Engine::WebImageRequest> request, CancellationToken token = {});

}  // namespace Async
