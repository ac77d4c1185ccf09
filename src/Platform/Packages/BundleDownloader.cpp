/*
 * Fetches bundles into .part files and turns each into a finished bundle once its size and SHA-256
 * match the manifest. BeginDownload checks disk space and adds a frame hook; Tick then starts
 * waiting jobs up to the concurrency limit. A Transfer writes and hashes bytes inside curl's
 * callbacks, reports them through Credit, and hands its outcome to OnJobEnded, which renames the
 * file, schedules another try or ends the whole download. FinishAll is the common exit: it drops
 * the hook, activates the target after success, and sets the final status. Transfers and the hook
 * hold weak pointers, so neither keeps the downloader alive.
 */
#include "Platform/Packages/BundleDownloader.h"

#include "Platform/Core/Log.h"
#include "Platform/Core/Sha256.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/Web/WebTransfers.h"
#include "Platform/Packages/Bundle.h"

#include <curl/curl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace Packages {

namespace fs = std::filesystem;

// One try of one bundle: appends to the .part file from where it ends.
class BundleDownloader::Transfer final : public Engine::WebTransfer {
 public:
  // Keeps a weak owner because the downloader's job holds this transfer by shared_ptr; a strong
  // pointer back would be a cycle that frees neither.
  Transfer(std::weak_ptr<BundleDownloader> owner, size_t index, const BundleInfo& info, std::string partPath)
      : _owner(std::move(owner)), _index(index), _declared(info.Size), _partPath(std::move(partPath)) {}
  ~Transfer() override {
    Close();
    if (_easy) curl_easy_cleanup(_easy);
  }

  // False (with `error`) when the try cannot start.
  bool Start(const std::string& url, const TransferPolicy& policy, std::string* error) {
    // Opens the .part file, brings the hash up to its current end, and prepares the curl handle.
    // The caller still has to add the handle to WebTransfers; nothing is requested here.
    std::error_code ec;
    int64_t have = fs::exists(_partPath, ec) ? static_cast<int64_t>(fs::file_size(_partPath, ec)) : 0;
    if (ec || have > _declared) have = 0;  // longer than the bundle: start over
    // Unbuffered: curl hands over large blocks, and a stdio buffer would only copy them once more.
    _fd = ::open(_partPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | (have > 0 ? 0 : O_TRUNC), 0644);
    // The descriptor is opened for reading too, since the bytes of an earlier try are read back
    // through it below. With nothing to keep, O_TRUNC clears a file that was too long or could not
    // be measured.
    if (_fd < 0) {
      *error = "cannot write " + _partPath + ": " + std::strerror(errno);
      return false;
    }
    // The hash covers the whole file: what an earlier try left first, then what arrives.
    if (have > 0) {
      std::string block(256 * 1024, '\0');
      int64_t left = have;
      while (left > 0) {
        // pread leaves the file position alone, so the lseek below must move it to the end before
        // new bytes are written. For 600000 bytes on disk the reads are 262144, 262144 and 75712
        // long, at offsets 0, 262144 and 524288.
        ssize_t n = ::pread(_fd, block.data(), static_cast<size_t>(std::min<int64_t>(left, block.size())), have - left);
        if (n <= 0) break;
        _hash.Update(std::string_view(block.data(), static_cast<size_t>(n)));
        left -= n;
      }
      // A read that failed or ended early leaves `left` above zero. Going on would give a hash
      // that does not cover the file.
      if (left != 0 || ::lseek(_fd, have, SEEK_SET) != have) {
        *error = "cannot read " + _partPath + ": " + std::strerror(errno);
        return false;
      }
    }
    _offset = have;
    _easy = curl_easy_init();
    if (!_easy) {
      *error = "the transfer could not start";
      return false;
    }
    curl_easy_setopt(_easy, CURLOPT_URL, url.c_str());
    ConfigureEasy(_easy, url, policy);
    // An HTTP status of 400 or above becomes a curl error, so a server's error page is not
    // appended to the bundle.
    curl_easy_setopt(_easy, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(_easy, CURLOPT_WRITEFUNCTION, &Transfer::OnData);
    curl_easy_setopt(_easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(_easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(_easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(_easy, CURLOPT_ERRORBUFFER, _errorBuffer);
    // Bundles are large: read as much per poll as the socket holds.
    curl_easy_setopt(_easy, CURLOPT_BUFFERSIZE, 512L * 1024);
    if (_offset > 0) {
      // An open-ended range: with 1000 bytes on disk this is "1000-", which asks for byte 1000 up
      // to the end.
      _range = std::to_string(_offset) + "-";
      curl_easy_setopt(_easy, CURLOPT_RANGE, _range.c_str());
    }
    return true;
  }

  void* Easy() const { return _easy; }
  // Lowercase hex SHA-256 of the whole file; valid once the transfer is done.
  const std::string& Digest() const { return _digest; }
  int64_t Offset() const { return _offset; }
  int64_t Written() const { return _offset + _written; }

  // A failure to close is a failed write like any other. (Made durable all at once before
  // the version switches: see State::Activate.)
  void Close() {
    // May run more than once: the descriptor becomes -1 after the first close, so later calls from
    // the destructor or StopTransfers do nothing.
    if (_fd < 0) return;
    bool ok = ::close(_fd) == 0;
    int err = errno;
    _fd = -1;
    // An earlier fault is kept, since it is closer to the cause than the failed close.
    if (!ok && _fault.empty()) _fault = "cannot write " + _partPath + ": " + std::strerror(err);
  }

 protected:
  void OnTransferDone(int curlCode) override {
    // Closed before the outcome is judged, because a failing close sets _fault and must turn a
    // finished transfer into a failed one.
    Close();
    _digest = _hash.FinalHex();
    std::string error;
    // _fault goes first: when a callback stops the transfer by returning 0, curl reports just a
    // write error, which would hide the real cause.
    if (!_fault.empty()) {
      error = _fault;
    } else if (curlCode != CURLE_OK) {
      if (curlCode == CURLE_HTTP_RETURNED_ERROR && !_statusLine.empty())
        error = _statusLine;
      else
        error = _errorBuffer[0] ? std::string(_errorBuffer) : curl_easy_strerror(static_cast<CURLcode>(curlCode));
      long code = 0;
      curl_easy_getinfo(_easy, CURLINFO_RESPONSE_CODE, &code);
      if (code == 416) _discard = true;  // our part no longer fits what the server has
    }
    // After a plain network failure the .part file stays, so the next try resumes it. It is
    // removed here when its bytes cannot be continued, and before OnJobEnded, so that the next try
    // finds no file.
    if (_discard) {
      std::error_code ec;
      fs::remove(_partPath, ec);
    }
    if (auto owner = _owner.lock()) owner->OnJobEnded(_index, std::move(error), _digest);
  }
  void OnTransferAbandoned() override { Close(); }

 private:
  static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    std::string line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    // A status line opens a new response, for instance after a redirect, so the range of the
    // previous response must not be taken for this one's.
    if (line.rfind("HTTP/", 0) == 0) {
      t->_statusLine = line;
      t->_contentRange.clear();
    } else if (line.size() > 14 && strncasecmp(line.c_str(), "content-range:", 14) == 0) {
      // "content-range:" is 14 characters long; the rest keeps its leading space, which
      // CheckResponse skips.
      t->_contentRange = line.substr(14);
    }
    return size * count;
  }

  // Returning anything but the byte count makes curl abort the transfer, so the failures below
  // return 0 after noting their reason.
  static size_t OnData(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    size_t n = size * count;
    if (!t->_checked && !t->CheckResponse()) return 0;
    // Tested before writing, so the file does not grow past the declared size. With 1000 declared,
    // 600 resumed and 300 written, a block of 200 would reach 1100 and is refused whole.
    if (t->_offset + t->_written + static_cast<int64_t>(n) > t->_declared) {
      t->_fault = "the server sent more than the manifest's " + std::to_string(t->_declared) + " bytes";
      t->_discard = true;
      return 0;
    }
    for (size_t done = 0; done < n;) {
      // write may take just part of the block or be interrupted by a signal, so the loop goes on
      // from `done` until the block is stored.
      ssize_t w = ::write(t->_fd, data + done, n - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        // A write that returns 0 sets no errno, so it is reported as a full disk.
        t->_fault = "cannot write " + t->_partPath + ": " + std::strerror(w < 0 ? errno : ENOSPC);
        return 0;
      }
      done += static_cast<size_t>(w);
    }
    // Hashed after the whole block is stored, which keeps the digest in step with the bytes in the
    // file.
    t->_hash.Update(std::string_view(data, n));
    t->_written += static_cast<int64_t>(n);
    if (auto owner = t->_owner.lock()) owner->Credit(t->_index, t->_offset + t->_written);
    return n;
  }

  // The first body bytes: a resumed file needs a 206 for our offset; a 200 means the
  // server ignored the Range, so the file starts over.
  bool CheckResponse() {
    // Set first, so the response is examined once, at the first block, before any of its bytes
    // reach the file.
    _checked = true;
    long code = 0;
    curl_easy_getinfo(_easy, CURLINFO_RESPONSE_CODE, &code);
    if (_offset > 0 && code == 206) {
      std::string expected = "bytes " + std::to_string(_offset) + "-";
      size_t b = _contentRange.find_first_not_of(' ');
      // For offset 1000 the header " bytes 1000-4999/5000" is compared from its first non-space
      // with "bytes 1000-". The closing dash matters: without it a range starting at 10000 would
      // match too. Bytes from another position would corrupt the file.
      if (b == std::string::npos || _contentRange.compare(b, expected.size(), expected) != 0) {
        _fault = "the server answered the range with" + _contentRange;
        _discard = true;
        return false;
      }
      return true;
    }
    if (_offset > 0) {
      // Both calls are needed: after ftruncate alone the file position would still be at the old
      // offset, and the next write would leave a gap of zeros before it.
      if (::ftruncate(_fd, 0) != 0 || ::lseek(_fd, 0, SEEK_SET) != 0) {
        _fault = "cannot write " + _partPath + ": " + std::strerror(errno);
        return false;
      }
      // The size check in OnData adds _offset to what arrives. Left at 1000, a full body of 5000
      // bytes would count as 6000 and be refused.
      _offset = 0;
      _hash.Final();  // starts over too
    }
    return true;
  }

  std::weak_ptr<BundleDownloader> _owner;
  size_t _index;
  int64_t _declared;
  std::string _partPath;
  int _fd = -1;
  CURL* _easy = nullptr;
  std::string _range;
  int64_t _offset = 0;
  int64_t _written = 0;
  bool _checked = false;
  bool _discard = false;
  std::string _fault;
  std::string _statusLine;
  std::string _contentRange;
  Core::Sha256Hasher _hash;
  std::string _digest;
  char _errorBuffer[CURL_ERROR_SIZE] = {0};
};

// The base class is initialised before the members, so `state` and `files` are still intact when
// its arguments are worked out; `state` is moved from only afterwards.
BundleDownloader::BundleDownloader(std::shared_ptr<PackageManager::State> state, std::shared_ptr<const Manifest> target,
                                   std::string targetFile, std::vector<BundleInfo> files,
                                   Framework::DownloadSettings settings)
    : Framework::ResourceDownloader(state->Options.PackageName, static_cast<int>(files.size()),
                                    [&files] {
                                      int64_t total = 0;
                                      for (const auto& f : files) total += f.Size;
                                      return total;
                                    }()),
      _state(std::move(state)),
      _target(std::move(target)),
      _targetFile(std::move(targetFile)),
      _settings(settings) {
  // With a limit below 1 Tick could not start a job, and the download would never end.
  if (_settings.MaxConcurrency < 1) _settings.MaxConcurrency = 1;
  int64_t already = 0;
  for (auto& f : files) {
    Job job;
    job.Info = f;
    // What an earlier, interrupted download left counts as downloaded from the start.
    std::error_code ec;
    std::string part = _state->CachedBundlePath(f) + ".part";
    if (fs::exists(part, ec)) {
      int64_t have = static_cast<int64_t>(fs::file_size(part, ec));
      // A .part longer than its bundle earns no credit, as Transfer::Start empties it.
      if (!ec && have <= f.Size) job.Credited = have;
    }
    already += job.Credited;
    _jobs.push_back(std::move(job));
  }
  // Adds bytes but no files: a file counts as downloaded when OnJobEnded has checked and renamed
  // it.
  AddDone(0, already);
}

// Stops without reporting an end or activating anything. TryCurrent is used because the
// application or the transfer service may already be gone.
BundleDownloader::~BundleDownloader() {
  if (_hook)
    if (auto* app = Engine::Application::TryCurrent()) app->RemoveHook(_hook);
  for (auto& job : _jobs)
    if (job.Running) {
      // The handle leaves the transfer service before the transfer is released, because curl wants
      // an easy handle out of its multi handle before cleanup.
      if (auto* web = Engine::WebTransfers::TryCurrent()) web->Remove(job.Running->Easy());
      job.Running.reset();
    }
}

void BundleDownloader::BeginDownload() {
  // The status leaves None on the first call, so a second call cannot add another hook.
  if (Status() != Framework::DownloaderStatus::None) return;
  SetStatus(Framework::DownloaderStatus::Downloading);
  std::error_code ec;
  fs::create_directories(_state->BundlesDir(), ec);
  if (ec) {
    FinishAll(false, _state->BundlesDir() + " Error : cannot be created (" + ec.message() + ")");
    return;
  }
  // Bytes already in .part files take up disk space now, so just the rest is needed: 500 in total
  // with 200 left by an earlier run needs 300.
  int64_t need = TotalDownloadBytes() - CurrentDownloadBytes();
  int64_t free = _state->Options.FreeSpace ? _state->Options.FreeSpace(_state->BundlesDir())
                                           : static_cast<int64_t>(fs::space(_state->BundlesDir(), ec).available);
  // When the free space cannot be queried, `ec` is set and the check is skipped; a disk that is
  // really full then shows up as a failed write.
  if (!ec && need > free) {
    std::string error = _state->BundlesDir() + " Error : not enough disk space: the download needs " +
                        std::to_string(need) + " bytes and " + std::to_string(free) + " are free";
    ReportError(_state->BundlesDir(), error);
    FinishAll(false, error);
    return;
  }
  std::weak_ptr<BundleDownloader> weak = weak_from_this();
  _hook = Engine::Application::Current().AddHook(
      Engine::FramePhase::Input,
      [weak] {
        if (auto self = weak.lock()) self->Tick();
      },
      -40);
  // Starts the first jobs without waiting for a frame. With an empty file list this call already
  // finishes the download and activates the target.
  Tick();
}

void BundleDownloader::CancelDownload() {
  if (IsDone()) return;
  // Transfers stop before the final status is set. Their .part files stay, so a later download can
  // resume them.
  StopTransfers();
  FinishAll(false, _state->Options.PackageName + " Error : the download was cancelled");
}

void BundleDownloader::StopTransfers() {
  for (auto& job : _jobs) {
    if (!job.Running) continue;
    if (auto* web = Engine::WebTransfers::TryCurrent()) web->Remove(job.Running->Easy());
    // Closed explicitly, because the destructor closes the descriptor only once the last
    // shared_ptr is gone, and another holder may remain.
    job.Running->Close();
    job.Running.reset();
  }
  _running = 0;
}

void BundleDownloader::Tick() {
  if (IsDone()) return;
  auto now = std::chrono::steady_clock::now();
  bool allDone = true;
  // IsDone is tested on each round because StartJob can fail a job for the last time and thereby
  // end the whole download.
  for (size_t i = 0; i < _jobs.size() && !IsDone(); ++i) {
    Job& job = _jobs[i];
    if (job.Done) continue;
    // Stays false even if StartJob completes the job at once, so the end is noticed on the
    // following Tick.
    allDone = false;
    if (!job.Running && _running < _settings.MaxConcurrency && now >= job.NotBefore) StartJob(i);
  }
  if (IsDone()) return;
  // Credit runs for each block received, but listeners hear of it at most once per Tick and only
  // after a change. The initial -1 values make the first report go out.
  if (CurrentDownloadCount() != _lastReportedCount || CurrentDownloadBytes() != _lastReportedBytes) {
    _lastReportedCount = CurrentDownloadCount();
    _lastReportedBytes = CurrentDownloadBytes();
    ReportProgress();
  }
  if (allDone) FinishAll(true, "");
}

void BundleDownloader::StartJob(size_t index) {
  Job& job = _jobs[index];
  // Counted before anything can fail, so a bad URL or an unwritable file also uses up tries
  // instead of repeating forever.
  ++job.Tries;
  std::string final = _state->CachedBundlePath(job.Info);
  {
    // A whole file left by a launch that ended before renaming it: checked here, no request.
    std::error_code ec;
    if (fs::is_regular_file(final + ".part", ec) &&
        static_cast<int64_t>(fs::file_size(final + ".part", ec)) == job.Info.Size && !ec) {
      auto bytes = ReadWholeFile(final + ".part");
      if (bytes && Core::Sha256Hex(*bytes) == job.Info.Sha256) {
        // job.Running is still empty here, so OnJobEnded does not lower _running for a transfer
        // that was never counted.
        OnJobEnded(index, "", job.Info.Sha256);
        return;
      }
      // The size is right but the content is not, or it cannot be read: no bytes remain to
      // request, so the file goes and the bundle is fetched from the start.
      fs::remove(final + ".part", ec);
    }
  }
  auto transfer = std::make_shared<Transfer>(weak_from_this(), index, job.Info, final + ".part");
  std::string error;
  std::string url = JoinUrl(_state->Options.ServerUrl, job.Info.Name);
  if (std::string bad = CheckServerUrl(_state->Options.ServerUrl, _state->Policy); !bad.empty()) {
    OnJobEnded(index, bad, "");
    return;
  }
  if (!transfer->Start(url, _state->Policy, &error)) {
    OnJobEnded(index, error, "");
    return;
  }
  Credit(index, transfer->Offset());
  if (!Engine::WebTransfers::Current().Add(transfer, transfer->Easy())) {
    OnJobEnded(index, "the transfer could not start", "");
    return;
  }
  // Recorded after the service has accepted the transfer. The failures above call OnJobEnded with
  // Running empty, which keeps _running equal to the number of live transfers.
  job.Running = transfer;
  ++_running;
}

// `bytesOnDisk` is the file's total, not an increment. With 600 credited, a restart reporting 100
// adds nothing and 700 adds 100, so progress does not run backwards or count a byte twice.
void BundleDownloader::Credit(size_t index, int64_t bytesOnDisk) {
  Job& job = _jobs[index];
  // A file that starts over counts again only past what it had already reached.
  if (bytesOnDisk > job.Credited) {
    AddDone(0, bytesOnDisk - job.Credited);
    job.Credited = bytesOnDisk;
  }
}

void BundleDownloader::OnJobEnded(size_t index, std::string error, const std::string& digest) {
  Job& job = _jobs[index];
  // Frees the slot first, whatever the outcome, so the next Tick can start another job.
  if (job.Running) {
    job.Running.reset();
    --_running;
  }
  // An end that arrives after the download has finished must not rename files or report anything.
  if (IsDone()) return;
  std::string final = _state->CachedBundlePath(job.Info);
  std::string part = final + ".part";
  if (error.empty()) {
    // Checked before it takes the bundle's name: a bad file never looks like a good one.
    std::error_code sizeError;
    bool regular = fs::is_regular_file(part, sizeError);
    auto size = regular ? fs::file_size(part, sizeError) : 0;
    try {
      if (!regular) throw PackageFormatError(job.Info.Name + " Error : " + part + " is not a file");
      if (sizeError || static_cast<int64_t>(size) != job.Info.Size)
        throw PackageFormatError(job.Info.Name + " Error : " + std::to_string(size) + " bytes where the manifest says " +
                                 std::to_string(job.Info.Size));
      // The digest was built while the bytes were written, or by StartJob from the whole file, so
      // the file is not read again here.
      if (digest != job.Info.Sha256)
        throw PackageFormatError(job.Info.Name + " Error : its SHA-256 does not match the manifest");
      if (std::rename(part.c_str(), final.c_str()) != 0)
        throw std::runtime_error(job.Info.Name + " Error : cannot be renamed into place (" + std::strerror(errno) + ")");
    } catch (const std::exception& e) {
      std::error_code ec;
      // A file that failed a check is useless to resume, so the next try starts from zero. This
      // differs from a transfer error, which leaves the .part in place.
      fs::remove(part, ec);
      error = e.what();
    }
  } else {
    error = job.Info.Name + " Error : " + error;
  }
  if (error.empty()) {
    job.Done = true;
    // Brings the byte count to the full declared size before the file itself is counted.
    Credit(index, job.Info.Size);
    AddDone(1, 0);
    return;
  }
  Core::Log::Warning("Package download: {} (try {} of {})", error, job.Tries, _settings.RetryCount + 1);
  // RetryCount counts the tries after the first: a value of 3 allows 4 in all.
  if (job.Tries <= _settings.RetryCount) {
    // The wait doubles from 250 ms to 500, 1000 and so on, and stays at 8000 ms from the sixth
    // failure. Tick compares NotBefore with the clock, so nothing blocks meanwhile.
    job.NotBefore = std::chrono::steady_clock::now() + std::chrono::milliseconds(250 << std::min(job.Tries - 1, 5));
    return;
  }
  ReportError(job.Info.Name, error);
  // One bundle that is out of tries ends the download for the others as well, since a version
  // cannot be activated with a bundle missing.
  StopTransfers();
  FinishAll(false, error);
}

void BundleDownloader::FinishAll(bool succeeded, std::string error) {
  if (_hook) {
    if (auto* app = Engine::Application::TryCurrent()) app->RemoveHook(_hook);
    // Cleared so the destructor does not remove the hook a second time.
    _hook = 0;
  }
  // Sends the last counts before the final status, as no further Tick will report them.
  if (CurrentDownloadCount() != _lastReportedCount || CurrentDownloadBytes() != _lastReportedBytes) {
    _lastReportedCount = CurrentDownloadCount();
    _lastReportedBytes = CurrentDownloadBytes();
    ReportProgress();
  }
  // Activation comes before Finish, so success is announced once the version is in use; an
  // exception from it turns the download into a failed one. Without a target the files are just
  // left in the cache.
  if (succeeded && _target) {
    try {
      _state->Activate(_target, _targetFile);
    } catch (const std::exception& e) {
      succeeded = false;
      error = e.what();
    }
  }
  if (succeeded)
    Core::Log::Info("Package download complete: {} files, {} bytes", TotalDownloadCount(), TotalDownloadBytes());
  else
    Core::Log::Error("Package download failed: {}", error);
  Finish(succeeded, std::move(error));
}

}  // namespace Packages
