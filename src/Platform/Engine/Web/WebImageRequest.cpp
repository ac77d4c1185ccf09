/*
 * Downloads one image over http or https, checks it against the limits and turns it into a
 * Texture. Send sets up a curl handle and passes it to WebTransfers; OnBody collects the bytes,
 * OnTransferDone sorts the outcome, and Decode gives a PNG or JPEG to a worker thread.
 * WaitForDecode queues itself again until the worker is done, then OnDecoded builds the texture.
 * Fail and the success path both end in Finish, which runs the callback at most once. A request
 * can be sent only once.
 */
#include "Platform/Engine/Web/WebImageRequest.h"

#include "Platform/Core/Log.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/Render/Texture.h"
#include "Platform/Engine/Web/WebTransfers.h"

#include <SDL_image.h>
#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>

namespace Engine {
namespace {

// libcurl may write up to CURL_ERROR_SIZE bytes into the buffer set with CURLOPT_ERRORBUFFER, so
// the build stops if that constant outgrows 256.
static_assert(CURL_ERROR_SIZE <= 256, "error buffer too small");

// No proxy for loopback: a proxy set in the environment must not see local servers.
constexpr const char* kNoProxy = "localhost,127.0.0.0/8,::1";

std::string Lower(std::string s) {
  // std::tolower is undefined for negative values other than EOF, which a plain char above 0x7f
  // can be, hence the cast.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The scheme of `url`, or an exception when curl cannot parse it as a URL at all.
std::string SchemeOf(const std::string& url) {
  CURLU* u = curl_url();
  if (!u) throw std::runtime_error("Out of memory parsing a URL");
  // Non-http schemes must parse too, so that they fail as results rather than throw.
  CURLUcode rc = curl_url_set(u, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME);
  std::string scheme;
  if (rc == CURLUE_OK) {
    char* part = nullptr;
    if (curl_url_get(u, CURLUPART_SCHEME, &part, 0) == CURLUE_OK && part) scheme = part;
    curl_free(part);
  }
  curl_url_cleanup(u);
  if (rc != CURLUE_OK) throw std::invalid_argument(fmt::format("Invalid URL: {}", curl_url_strerror(rc)));
  return Lower(scheme);
}

uint32_t BigEndian32(const unsigned char* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

}  // namespace

const char* ToString(WebRequestResult result) {
  switch (result) {
    case WebRequestResult::InProgress: return "InProgress";
    case WebRequestResult::Success: return "Success";
    case WebRequestResult::ConnectionError: return "ConnectionError";
    case WebRequestResult::ProtocolError: return "ProtocolError";
    case WebRequestResult::DataProcessingError: return "DataProcessingError";
  }
  return "?";
}

// Finds format and size from the leading bytes without decoding any pixels. Truncated or malformed
// input, or a zero dimension, returns the header as it was constructed.
ImageHeader ReadImageHeader(const unsigned char* d, size_t n) {
  ImageHeader h;
  static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // A PNG has 8 signature bytes, a 4-byte chunk length, "IHDR" at 12, then width at 16 and height
  // at 20, so 24 bytes are enough.
  if (n >= 24 && std::equal(kPng, kPng + 8, d) && std::equal(d + 12, d + 16, "IHDR")) {
    uint32_t w = BigEndian32(d + 16), hh = BigEndian32(d + 20);
    if (w == 0 || hh == 0 || w > 0x7fffffffu || hh > 0x7fffffffu) return h;
    h.Kind = ImageHeader::Format::Png;
    h.Width = static_cast<int>(w);
    h.Height = static_cast<int>(hh);
    return h;
  }
  if (n >= 4 && d[0] == 0xff && d[1] == 0xd8) {
    // Walk the segments up to the first start-of-frame, which holds the size.
    size_t i = 2;
    while (i + 4 <= n) {
      if (d[i] != 0xff) return h;
      unsigned char marker = d[i + 1];
      if (marker == 0xff) {  // fill byte
        ++i;
        continue;
      }
      // These markers stand alone with no length field, so only their two bytes are skipped.
      if (marker == 0xd8 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
        i += 2;
        continue;
      }
      if (marker == 0xd9 || marker == 0xda) return h;  // image data before any frame header
      // The length includes its own two bytes but not the marker: a segment at 2 with length 16
      // puts the next marker at 20. Below 2 it cannot be valid.
      size_t length = (size_t(d[i + 2]) << 8) | d[i + 3];
      if (length < 2) return h;
      // 0xc4, 0xc8 and 0xcc lie inside the start-of-frame range but do not begin a frame.
      bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
      if (frame) {
        // Seven bytes cover the length (2), precision (1), height (2) and width (2); the last of
        // them is at i + 8.
        if (i + 9 > n || length < 7) return h;
        int height = (d[i + 5] << 8) | d[i + 6];
        int width = (d[i + 7] << 8) | d[i + 8];
        if (width == 0 || height == 0) return h;
        h.Kind = ImageHeader::Format::Jpeg;
        h.Width = width;
        h.Height = height;
        return h;
      }
      i += 2 + length;
    }
  }
  return h;
}

std::shared_ptr<WebImageRequest> WebImageRequest::Create(std::string url, WebImageLimits limits) {
  return std::shared_ptr<WebImageRequest>(new WebImageRequest(std::move(url), limits));
}

WebImageRequest::WebImageRequest(std::string url, WebImageLimits limits) : _url(std::move(url)), _limits(limits) {}

// Destroying a joinable std::thread terminates the program, so the destructor waits for a decode
// still running.
WebImageRequest::~WebImageRequest() {
  ReleaseHandle();
  JoinWorker();
}

std::string WithoutUserInfo(const std::string& url) {
  CURLU* u = curl_url();
  if (!u) return url;
  std::string out = url;
  if (curl_url_set(u, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
    // Setting a part to null removes it, so user:pw@host is rebuilt as host.
    curl_url_set(u, CURLUPART_USER, nullptr, 0);
    curl_url_set(u, CURLUPART_PASSWORD, nullptr, 0);
    curl_url_set(u, CURLUPART_OPTIONS, nullptr, 0);
    char* text = nullptr;
    if (curl_url_get(u, CURLUPART_URL, &text, 0) == CURLUE_OK && text) out = text;
    curl_free(text);
  }
  curl_url_cleanup(u);
  return out;
}

// Shared by the request and its worker, each holding a reference. The worker fills it in and sets
// Done last; the main thread reads the results only after seeing Done or joining.
struct WebImageRequest::DecodeJob {
  std::string Body;
  const char* Type = "PNG";
  WebImageLimits Limits;
  std::atomic<bool> Done{false};
  SDL_Surface* Surface = nullptr;  // RGBA32, scaled; owned here until taken
  std::string Error;
  ~DecodeJob() {
    if (Surface) SDL_FreeSurface(Surface);
  }
};

void WebImageRequest::JoinWorker() {
  if (_worker.joinable()) _worker.join();
}

void WebImageRequest::ReleaseHandle() {
  if (!_easy) return;
  // libcurl wants an easy handle taken off its multi handle before cleanup. Callers that are
  // already detached clear _transfers first to skip this step.
  if (_transfers) _transfers->Remove(_easy);
  _transfers = nullptr;
  curl_easy_cleanup(static_cast<CURL*>(_easy));
  _easy = nullptr;
}

void WebImageRequest::Send(DoneCallback onDone) {
  if (_disposed) throw std::logic_error("WebImageRequest: Send after Dispose");
  if (_sent) throw std::logic_error("WebImageRequest: Send called twice");
  auto* app = Application::TryCurrent();
  if (!app) throw std::logic_error("WebImageRequest: Send needs a running application");
  // This may throw for an unparsable URL, and comes before _sent is set so that the request then
  // still counts as unsent.
  const std::string scheme = SchemeOf(_url);
  _sent = true;
  _onDone = std::move(onDone);
  WebTransfers& transfers = app->Service<WebTransfers>();
  auto self = shared_from_this();

  if (scheme != "http" && scheme != "https") {
    std::string error = fmt::format("Unsupported protocol '{}': only http and https are allowed", scheme);
    // Failures from here on are queued, not reported inside Send; the captured self keeps the
    // request alive until then.
    transfers.Defer([self, error] { self->Fail(WebRequestResult::ConnectionError, error); });
    return;
  }

  CURL* easy = curl_easy_init();
  if (!easy) {
    transfers.Defer([self] { self->Fail(WebRequestResult::ConnectionError, "Out of memory starting the download"); });
    return;
  }
  _easy = easy;
  curl_easy_setopt(easy, CURLOPT_URL, _url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, _limits.MaxRedirects);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, _limits.ConnectTimeoutMs);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, _limits.TotalTimeoutMs);
  curl_easy_setopt(easy, CURLOPT_NOPROXY, kNoProxy);
  // Signals would interrupt the game; the threaded resolver does not need them.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "TowerStack");
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, _curlError);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebImageRequest::OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
  // A declared length over the cap fails before any byte arrives.
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(_limits.MaxBodyBytes));

  // _transfers is set only after Add succeeds, so ReleaseHandle on this failure path does not try
  // to remove a handle that was never added.
  if (!transfers.Add(self, easy)) {
    ReleaseHandle();
    transfers.Defer([self] { self->Fail(WebRequestResult::ConnectionError, "The download could not be started"); });
    return;
  }
  _transfers = &transfers;
}

size_t WebImageRequest::OnBody(char* data, size_t size, size_t count, void* selfPtr) {
  auto* self = static_cast<WebImageRequest*>(selfPtr);
  size_t bytes = size * count;
  // Catches bodies whose length was not declared. With a limit of 10 bytes and 8 stored, a chunk
  // of 2 fits and a chunk of 3 aborts.
  if (self->_body.size() + bytes > self->_limits.MaxBodyBytes) {
    self->_bodyTooLarge = true;
    self->_body.clear();
    self->_body.shrink_to_fit();
    return CURL_WRITEFUNC_ERROR;  // aborts the transfer
  }
  self->_body.append(data, bytes);
  return bytes;
}

void WebImageRequest::OnTransferDone(int curlCode) {
  auto code = static_cast<CURLcode>(curlCode);
  _transfers = nullptr;  // already off the multi handle
  long status = 0;
  // The status has to be read while the handle lives, so before ReleaseHandle.
  curl_easy_getinfo(static_cast<CURL*>(_easy), CURLINFO_RESPONSE_CODE, &status);
  _responseCode = status;
  std::string curlText = _curlError[0] ? std::string(_curlError) : std::string(curl_easy_strerror(code));
  ReleaseHandle();

  // The size check goes first because the abort in OnBody reaches here as a curl write error,
  // which would otherwise be reported as a connection error.
  if (_bodyTooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    Fail(WebRequestResult::DataProcessingError,
         fmt::format("Response body exceeds the limit of {} bytes", _limits.MaxBodyBytes));
  } else if (code != CURLE_OK) {
    Fail(WebRequestResult::ConnectionError, curlText);
  } else if (status < 200 || status >= 300) {
    Fail(WebRequestResult::ProtocolError, fmt::format("HTTP error {}", status));
  } else {
    Decode();
  }
}

void WebImageRequest::Decode() {
  std::string body = std::move(_body);
  _body.clear();
  auto* bytes = reinterpret_cast<const unsigned char*>(body.data());
  ImageHeader header = ReadImageHeader(bytes, body.size());
  if (header.Kind == ImageHeader::Format::Unknown) {
    Fail(WebRequestResult::DataProcessingError, "Response is not a PNG or JPEG image");
    return;
  }
  // Checked on the header alone, because a small file can declare a huge image and decoding would
  // allocate all of it.
  if (header.Width > _limits.MaxWidth || header.Height > _limits.MaxHeight) {
    Fail(WebRequestResult::DataProcessingError, fmt::format("Image is {}x{}; at most {}x{} is accepted", header.Width,
                                                            header.Height, _limits.MaxWidth, _limits.MaxHeight));
    return;
  }
  // The codecs load here, once, on the main thread; the worker only decodes.
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  auto job = std::make_shared<DecodeJob>();
  job->Body = std::move(body);
  job->Type = header.Kind == ImageHeader::Format::Png ? "PNG" : "JPG";
  job->Limits = _limits;
  _job = job;
  // The thread captures the job and not the request, so it never touches the request's members.
  _worker = std::thread([job] {
    RunDecode(*job);
    job->Done = true;
  });
  WaitForDecode();
}

void WebImageRequest::RunDecode(DecodeJob& job) {
  SDL_RWops* rw = SDL_RWFromConstMem(job.Body.data(), static_cast<int>(job.Body.size()));
  // The 1 makes SDL_image close rw even on failure. rw only points into Body, so Body can be
  // cleared only after this call.
  SDL_Surface* decoded = rw ? IMG_LoadTyped_RW(rw, 1, job.Type) : nullptr;
  job.Body.clear();
  job.Body.shrink_to_fit();
  if (!decoded) {
    job.Error = fmt::format("Image could not be decoded: {}", IMG_GetError());
    return;
  }
  // The decoder's own size is checked too, since the header walk and the codec may disagree.
  if (decoded->w > job.Limits.MaxWidth || decoded->h > job.Limits.MaxHeight) {
    SDL_FreeSurface(decoded);
    job.Error = "Image is larger than its header said";
    return;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(decoded);
  if (!rgba) {
    job.Error = "Image could not be converted";
    return;
  }
  const int fit = job.Limits.FitWithin;
  if (fit > 0 && (rgba->w > fit || rgba->h > fit)) {
    // The longer side sets the scale: 1024x512 with a fit of 256 gives 0.25 and 256x128. Images
    // that already fit are not enlarged.
    const double scale = static_cast<double>(fit) / std::max(rgba->w, rgba->h);
    // Adding 0.5 rounds to nearest, and the minimum of 1 keeps thin images valid: 1000x3 with a
    // fit of 100 would otherwise get height 0.
    const int w = std::max(1, static_cast<int>(rgba->w * scale + 0.5));
    const int h = std::max(1, static_cast<int>(rgba->h * scale + 0.5));
    SDL_Surface* small = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    // If the smaller surface cannot be made or filled, the image stays at full size.
    if (small && SDL_SoftStretchLinear(rgba, nullptr, small, nullptr) == 0) {
      SDL_FreeSurface(rgba);
      rgba = small;
    } else if (small) {
      SDL_FreeSurface(small);
    }
  }
  job.Surface = rgba;
}

void WebImageRequest::WaitForDecode() {
  WebTransfers* transfers = WebTransfers::TryCurrent();
  // With no driver left to queue on, OnDecoded runs at once and its join blocks until the worker
  // ends.
  if (!transfers) {
    OnDecoded();
    return;
  }
  auto self = shared_from_this();
  transfers->Defer([self] {
    if (self->_job && !self->_job->Done) {
      self->WaitForDecode();
      return;
    }
    self->OnDecoded();
  });
}

void WebImageRequest::OnDecoded() {
  JoinWorker();
  // Moving the job out empties _job, so a second call stops at the next line.
  std::shared_ptr<DecodeJob> job = std::move(_job);
  if (!job) return;
  // Dispose during a decode only sets the flag; the request is answered here, and the job's
  // destructor frees any surface.
  if (_disposed) {
    Fail(WebRequestResult::ConnectionError, "Request aborted");
    return;
  }
  if (!job->Surface) {
    Fail(WebRequestResult::DataProcessingError, job->Error);
    return;
  }
  SDL_Surface* surface = job->Surface;
  // Cleared before the hand-over so that the job's destructor does not free the same surface
  // again.
  job->Surface = nullptr;
  auto texture = Texture::FromSurface(surface, "web-image");
  if (texture->IsPlaceholder()) {
    Fail(WebRequestResult::DataProcessingError, "Image could not be converted");
    return;
  }
  _texture = std::move(texture);
  _result = WebRequestResult::Success;
  Finish();
}

// Settles the request without running its callback. Clearing _transfers first lets ReleaseHandle
// free the handle without calling back into the driver.
void WebImageRequest::OnTransferAbandoned() {
  _transfers = nullptr;
  ReleaseHandle();
  _body.clear();
  if (_result == WebRequestResult::InProgress) {
    _result = WebRequestResult::ConnectionError;
    _error = "The application ended before the download finished";
  }
  _called = true;  // no later frame to call back on
  _onDone = nullptr;
}

void WebImageRequest::Fail(WebRequestResult result, std::string error) {
  // The first outcome stands, so a queued failure that arrives after the request was settled
  // changes nothing.
  if (_result != WebRequestResult::InProgress) return;
  _body.clear();
  _body.shrink_to_fit();
  _texture.reset();
  _result = result;
  _error = std::move(error);
  Finish();
}

void WebImageRequest::Finish() {
  if (_called) return;
  _called = true;
  // _called is set and the callback moved out before the call, so a callback that re-enters the
  // request cannot run twice. Its captures are released on return, even if they hold the request
  // itself.
  auto onDone = std::move(_onDone);
  _onDone = nullptr;
  if (onDone) onDone(*this);
}

void WebImageRequest::Dispose() {
  if (_disposed) return;
  _disposed = true;
  _texture.reset();
  _body.clear();
  _body.shrink_to_fit();
  // Without a driver the request has either a deferred failure queued already or was
  // abandoned with the application; either way its answer is settled.
  if (!_transfers || IsDone()) return;
  // Copied because ReleaseHandle clears the member, and the driver is still needed to queue the
  // answer.
  WebTransfers* transfers = _transfers;
  auto self = shared_from_this();  // the driver held the last reference, maybe
  ReleaseHandle();
  transfers->Defer([self] { self->Fail(WebRequestResult::ConnectionError, "Request aborted"); });
}

}  // namespace Engine
