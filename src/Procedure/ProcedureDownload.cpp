/*
 * Runs the download stage of the boot in three states. ProcedureCreateDownloader has PackageOps
 * make a downloader and asks the player before starting, or skips ahead when there is nothing to
 * fetch. ProcedureDownloadFile takes the same downloader from CurrentDownloader(), shows its
 * progress and moves on when it succeeds; a failed file leads back to a new downloader.
 * ProcedureDownloadOver records the version as complete and continues with the preload.
 */
#include "Launcher/LauncherMgr.h"
#include "Launcher/UIDefine.h"
#include "Platform/Async/Scheduler.h"
#include "Platform/Core/Log.h"
#include "Platform/Engine/Time.h"
#include "Procedure/Procedures.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace Procedure {

using Launcher::LauncherMgr;
using Launcher::MessageShowType;
using Launcher::StyleEnum;
using Launcher::UIDefine;

namespace {
void Quit() { LauncherMgr::QuitApplication(); }
void ShowProgress(const std::string& text) { LauncherMgr::Show(UIDefine::UILoadUpdate, text); }
constexpr double kMiB = 1048576.0;
// The download's progress line reaches the log at most this often (seconds, real time).
constexpr double kProgressLogInterval = 0.25;
}  // namespace

// ---- what to download ----

void ProcedureCreateDownloader::OnEnter(ProcedureOwner& owner) {
  ProcedureBase::OnEnter(owner);
  _procedureOwner = &owner;
  Core::Log::Info("创建补丁下载器");
  ShowProgress("创建补丁下载器...");
  CreateDownloader().Forget();
}

// The floor of 0.1 keeps a tiny download from reading as 0.0: 20000 bytes are about 0.02 and give
// "0.1", while 5242880 bytes give "5.0".
std::string ProcedureCreateDownloader::SizeMbText(int64_t totalBytes) {
  float mb = static_cast<float>(totalBytes) / 1048576.0f;
  return fmt::format("{:.1f}", std::max(0.1f, mb));
}

Async::Task<void> ProcedureCreateDownloader::CreateDownloader() {
  auto wait = Async::DelaySeconds(0.5);
  // The wait keeps the state change below out of OnEnter, which has returned by the time this
  // resumes.
  co_await wait;
  _downloader = PackageOps::Current().CreateDownloader();
  // A missing downloader counts like an empty one. Both go through ProcedureDownloadOver, not
  // straight to the preload, so the version is still recorded as complete.
  if (!_downloader || _downloader->TotalDownloadCount() == 0) {
    Core::Log::Info("Not found any download files !");
    _procedureOwner->ChangeState<ProcedureDownloadOver>();
    co_return;
  }
  _totalDownloadCount = _downloader->TotalDownloadCount();
  Core::Log::Info("Found total {} files that need download ！", _totalDownloadCount);
  _totalSizeMb = SizeMbText(_downloader->TotalDownloadBytes());
  LauncherMgr::ShowMessageBox(
      fmt::format("Found update patch files, Total count {} Total size {}MB", _totalDownloadCount, _totalSizeMb),
      MessageShowType::TwoButton, StyleEnum::Style_StartUpdate_Notice, [this] { StartDownFile(); }, &Quit);
}

void ProcedureCreateDownloader::StartDownFile() { _procedureOwner->ChangeState<ProcedureDownloadFile>(); }

// ---- the download ----

void ProcedureDownloadFile::OnEnter(ProcedureOwner& owner) {
  ProcedureBase::OnEnter(owner);
  _procedureOwner = &owner;
  Core::Log::Info("开始下载更新文件！");
  ShowProgress("开始下载更新文件...");
  BeginDownload().Forget();
}

Async::Task<void> ProcedureDownloadFile::BeginDownload() {
  std::shared_ptr<BootDownloader> downloader = PackageOps::Current().CurrentDownloader();
  if (!downloader) co_return;
  // Both handlers are in place before Begin, so no early report is lost. They call into this
  // state, which therefore has to outlive the downloader's reports.
  downloader->OnError = [this](const std::string& file) { OnDownloadErrorCallback(file); };
  downloader->OnProgress = [this](const DownloadProgress& data) { OnDownloadProgressCallback(data); };
  downloader->Begin();
  auto completion = downloader->Completion();
  bool succeeded = co_await completion;
  // After a failure the state stays current; the way on is the box opened by
  // OnDownloadErrorCallback.
  if (succeeded) _procedureOwner->ChangeState<ProcedureDownloadOver>();
}

float ProcedureDownloadFile::CurrentSpeed() {
  const float interval = std::max(0.01f, Engine::Time::DeltaTime());
  std::shared_ptr<BootDownloader> d = PackageOps::Current().CurrentDownloader();
  // Without a downloader the last size is used again, which makes the sample zero.
  const float downloaded = d ? static_cast<float>(d->CurrentDownloadBytes()) : _lastUpdateDownloadedSize;
  // A new downloader counts from zero again: that is no negative speed.
  const float sample = std::max(0.0f, (downloaded - _lastUpdateDownloadedSize) / interval);
  _lastUpdateDownloadedSize = downloaded;
  _totalSpeed += sample;
  _speedSampleCount += 1;
  return _totalSpeed / static_cast<float>(_speedSampleCount);
}

// With 7500000 bytes left at 2000 bytes per second this gives 3750 seconds, shown as "1:02:30"; 90
// seconds show as "01:30". A speed of zero, or a current size beyond the total, gives "00:00".
std::string ProcedureDownloadFile::GetRemainingTime(int64_t totalBytes, int64_t currentBytes, float speed) {
  int64_t seconds = speed > 0 ? static_cast<int64_t>(static_cast<double>(totalBytes - currentBytes) / speed) : 0;
  seconds = std::max<int64_t>(0, seconds);
  const int64_t h = seconds / 3600, m = (seconds / 60) % 60, s = seconds % 60;
  if (h > 0) return fmt::format("{}:{:02}:{:02}", h, m, s);
  return fmt::format("{:02}:{:02}", m, s);
}

// The units step by 1024: 1023 stays "1023 Bytes" and 1536 becomes "1.50 KB".
std::string ProcedureDownloadFile::FormatBytes(int64_t bytes) {
  const double b = static_cast<double>(bytes);
  if (bytes < 1024) return fmt::format("{} Bytes", bytes);
  if (bytes < 1048576) return fmt::format("{:.2f} KB", b / 1024.0);
  if (bytes < 1073741824) return fmt::format("{:.2f} MB", b / 1048576.0);
  return fmt::format("{:.2f} GB", b / 1073741824.0);
}

void ProcedureDownloadFile::OnDownloadProgressCallback(const DownloadProgress& data) {
  const std::string doneMb = fmt::format("{:.1f}", static_cast<double>(data.CurrentBytes) / kMiB);
  const std::string totalMb = fmt::format("{:.1f}", static_cast<double>(data.TotalBytes) / kMiB);
  std::shared_ptr<BootDownloader> d = PackageOps::Current().CurrentDownloader();
  const float progress = d ? d->Progress() : 0.0f;
  const float percent = progress * 100.0f;
  // One sample per report, for the speed shown and the time left alike.
  const float speed = CurrentSpeed();
  const std::string speedText = FormatBytes(static_cast<int64_t>(speed));
  const std::string line1 =
      fmt::format("正在更新，已更新 {}/{} ({:.2f}%)", data.CurrentCount, data.TotalCount, percent);
  const std::string line2 = fmt::format("已更新大小 {}MB/{}MB", doneMb, totalMb);
  const std::string remaining = GetRemainingTime(data.TotalBytes, data.CurrentBytes, speed);
  const std::string line3 = fmt::format("当前网速 {}/s，剩余时间 {}", speedText, remaining);
  LauncherMgr::UpdateUIProgress(progress);
  ShowProgress(line1 + "\n" + line2 + "\n" + line3);
  const double now = Engine::Time::RealtimeSinceStartup();
  const bool last = data.CurrentCount >= data.TotalCount;
  // The screen follows each report, but the log is throttled. The last report passes regardless of
  // the interval so that the log ends with the final figures, and a negative _lastLogAt lets a
  // line through at once.
  if (last || _lastLogAt < 0 || now - _lastLogAt >= kProgressLogInterval) {
    _lastLogAt = now;
    Core::Log::Info(line1 + " " + line2 + " " + line3);
  }
}

// Confirming goes back to ProcedureCreateDownloader rather than beginning again on the same
// downloader, so the files still needed are counted anew and the player is asked again.
void ProcedureDownloadFile::OnDownloadErrorCallback(const std::string& fileName) {
  LauncherMgr::ShowMessageBox(
      "Failed to download file : " + fileName, MessageShowType::TwoButton, StyleEnum::Style_Default,
      [this] { _procedureOwner->ChangeState<ProcedureCreateDownloader>(); }, &Quit);
}

// ---- done ----

void ProcedureDownloadOver::OnEnter(ProcedureOwner& owner) {
  ProcedureBase::OnEnter(owner);
  Core::Log::Info("下载完成!!!");
  ShowProgress("下载完成...");
  // This state is reached when nothing was left to fetch or the download succeeded, which is what
  // allows the version to be stored as complete.
  RememberCompleteVersion(*_resourceModule);
}

void ProcedureDownloadOver::OnUpdate(ProcedureOwner& owner, float elapseSeconds, float realElapseSeconds) {
  ProcedureBase::OnUpdate(owner, elapseSeconds, realElapseSeconds);
  owner.ChangeState<ProcedurePreload>();
}

}  // namespace Procedure
