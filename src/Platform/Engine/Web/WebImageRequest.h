// Web image download: a GET of an http(s) URL, decoded into a texture.
//
//   auto request = WebImageRequest::Create(url);
//   request->Send([](WebImageRequest& r) { if (r.Result() == WebRequestResult::Success) use(r.DownloadedTexture()); });
//   ...
//   request->Dispose();
//
// Tasks await it with Async::SendAsync (Platform/Async/WebRequestAwait.h).
//
// The done callback runs exactly once per Send, on the main loop at a later frame (from
// WebTransfers' poll), also for failures found before any network step and for a request
// disposed while running. Every failure is a result state with error text and no texture:
// a scheme other than http or https (also after a redirect), an unreachable host, a
// timeout, more than 5 redirects, an HTTP error status, a body over the size cap, a body
// that is not a PNG or JPEG image, an image larger than the dimension cap. Only misuse
// throws: a text that is no URL at all, a second Send, Send after Dispose.
//
// Memory is bounded: the body is capped while it arrives (the transfer is aborted past the
// cap), and image dimensions are read from the header before anything is decoded, so a
// small file declaring a huge image is refused without allocating it.
//
// Decoding (and scaling down to FitWithin) runs on a worker thread that shares nothing but
// the body and its result; the result is handed back in a later poll of the main loop.
#pragma once

#include "Platform/Engine/Web/WebTransfers.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace Engine {

class Texture;

enum class WebRequestResult { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };
const char* ToString(WebRequestResult result);

struct WebImageLimits {
  size_t MaxBodyBytes = 10 * 1024 * 1024;
  int MaxWidth = 4096;
  int MaxHeight = 4096;
  long ConnectTimeoutMs = 10'000;
  long TotalTimeoutMs = 30'000;
  long MaxRedirects = 5;
  // Scale the decoded image down so that neither side exceeds this many pixels (0: keep).
  int FitWithin = 0;
};

// `url` without its user name, password and options ("https://u:p@host/a" → "https://host/a"),
// for anything that stores or logs a URL; text that is no URL comes back unchanged.
std::string WithoutUserInfo(const std::string& url);

class WebImageRequest final : public WebTransfer, public std::enable_shared_from_this<WebImageRequest> {
 public:
  using DoneCallback = std::function<void(WebImageRequest&)>;

  static std::shared_ptr<WebImageRequest> Create(std::string url, WebImageLimits limits = {});
  ~WebImageRequest() override;
  WebImageRequest(const WebImageRequest&) = delete;
  WebImageRequest& operator=(const WebImageRequest&) = delete;

  // Starts the download. Throws std::invalid_argument when the URL does not parse and
  // std::logic_error when already sent or disposed, or when no application runs.
  void Send(DoneCallback onDone = {});

  const std::string& Url() const { return _url; }
  bool IsSent() const { return _sent; }
  bool IsDone() const { return _result != WebRequestResult::InProgress; }
  WebRequestResult Result() const { return _result; }
  // Empty on success.
  const std::string& Error() const { return _error; }
  // The final HTTP status; 0 when no response came.
  long ResponseCode() const { return _responseCode; }
  // The decoded image on success; nullptr otherwise and after Dispose.
  std::shared_ptr<Texture> DownloadedTexture() const { return _texture; }

  // Releases the texture and, when still running, aborts the transfer: the done callback
  // then comes at the next poll with ConnectionError "Request aborted". Idempotent.
  void Dispose();
  bool IsDisposed() const { return _disposed; }

 private:
  WebImageRequest(std::string url, WebImageLimits limits);
  void OnTransferDone(int curlCode) override;
  void OnTransferAbandoned() override;
  void Fail(WebRequestResult result, std::string error);
  void Finish();
  void Decode();
  struct DecodeJob;
  static void RunDecode(DecodeJob& job);
  void WaitForDecode();
  void OnDecoded();
  void JoinWorker();
  void ReleaseHandle();
  static size_t OnBody(char* data, size_t size, size_t count, void* self);

  std::string _url;
  WebImageLimits _limits;
  DoneCallback _onDone;
  void* _easy = nullptr;
  WebTransfers* _transfers = nullptr;
  std::string _body;
  bool _bodyTooLarge = false;
  char _curlError[256] = {};
  bool _sent = false;
  bool _disposed = false;
  bool _called = false;
  WebRequestResult _result = WebRequestResult::InProgress;
  std::string _error;
  long _responseCode = 0;
  std::shared_ptr<Texture> _texture;
  std::shared_ptr<DecodeJob> _job;
  std::thread _worker;
};

// Width and height read from a PNG or JPEG header without decoding; false for anything else.
struct ImageHeader {
  enum class Format { Unknown, Png, Jpeg };
  Format Kind = Format::Unknown;
  int Width = 0;
  int Height = 0;
};
ImageHeader ReadImageHeader(const unsigned char* data, size_t size);

}  // namespace Engine
