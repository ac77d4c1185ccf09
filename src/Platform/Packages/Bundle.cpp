/*
 * Packs and checks bundle contents, and reads, writes and deletes files. DecodeBundle runs
 * CheckBundleBytes on the stored bytes before it decompresses them, so damaged data is rejected
 * first. WriteFileAtomically builds the new content beside the target and renames it over, and
 * RemoveTreeNoFollow deletes a tree through folder descriptors. The checks and the write report
 * failure by throwing, the read by returning nothing, and the delete by returning its first error
 * as text.
 */
#include "Platform/Packages/Bundle.h"

#include "Platform/Core/Sha256.h"

#include <zstd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace Packages {

std::string EncodeBundle(const std::string& raw, bool* compressed) {
  std::string out(ZSTD_compressBound(raw.size()), '\0');
  size_t n = ZSTD_compress(out.data(), out.size(), raw.data(), raw.size(), 9);
  // Compression is kept only when it saves over a tenth: of 1000 raw bytes, a result of 899 is
  // kept and one of 900 is not. Empty input stays raw.
  if (!ZSTD_isError(n) && n < raw.size() - raw.size() / 10) {
    out.resize(n);
    *compressed = true;
    return out;
  }
  *compressed = false;
  return raw;
}

void CheckBundleBytes(const BundleInfo& bundle, const std::string& fileBytes) {
  if (static_cast<int64_t>(fileBytes.size()) != bundle.Size)
    throw PackageFormatError(bundle.Name + " Error : " + std::to_string(fileBytes.size()) + " bytes where the manifest says " +
                             std::to_string(bundle.Size));
  if (Core::Sha256Hex(fileBytes) != bundle.Sha256)
    throw PackageFormatError(bundle.Name + " Error : its SHA-256 does not match the manifest");
}

std::string DecodeBundle(const BundleInfo& bundle, const std::string& fileBytes) {
  CheckBundleBytes(bundle, fileBytes);
  if (!bundle.Compressed) return fileBytes;
  // The buffer is exactly RawSize, so a longer result makes zstd return an error and a shorter one
  // fails the comparison below.
  std::string raw(static_cast<size_t>(bundle.RawSize), '\0');
  size_t n = ZSTD_decompress(raw.data(), raw.size(), fileBytes.data(), fileBytes.size());
  if (ZSTD_isError(n) || static_cast<int64_t>(n) != bundle.RawSize)
    throw PackageFormatError(bundle.Name + " Error : it does not decompress to " + std::to_string(bundle.RawSize) +
                             " bytes");
  return raw;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  // An empty file sets failbit on ss, not on in, so it comes back as an empty string rather than
  // nullopt.
  ss << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return ss.str();
}

void WriteFileAtomically(const std::string& path, const std::string& bytes) {
  // In the target's own folder, since rename cannot cross file systems.
  std::string tmp = path + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error(path + " Error : cannot be written (" + std::strerror(errno) + ")");
  size_t done = 0;
  while (done < bytes.size()) {
    // A write may take only part: after 4096 of 10000 bytes, the next call starts at offset 4096.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      int err = errno;
      ::close(fd);
      ::unlink(tmp.c_str());
      throw std::runtime_error(path + " Error : cannot be written (" + std::strerror(err) + ")");
    }
    done += static_cast<size_t>(n);
  }
  // The content must reach the disk before the rename, or a crash could leave the final name on
  // incomplete data.
  bool ok = ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    throw std::runtime_error(path + " Error : cannot be written (" + std::strerror(err) + ")");
  }
  // The rename itself is durable only once the folder is.
  std::string dir = std::filesystem::path(path).parent_path().string();
  int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

namespace {

// `name` in the folder `parentFd`, opened without following a link at its last step:
// a link or a file is unlinked, a folder emptied first (names read before any goes).
void RemoveAt(int parentFd, const std::string& name, const std::string& shown, int depth, std::string& error) {
  auto fail = [&](const std::string& what) {
    if (error.empty()) error = shown + " Error : " + what + " (" + std::strerror(errno) + ")";
  };
  int fd = ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return;
    if (errno != ENOTDIR && errno != ELOOP) return fail("cannot be opened");
    if (::unlinkat(parentFd, name.c_str(), 0) != 0 && errno != ENOENT) fail("cannot be removed");
    return;
  }
  // On success the stream owns fd, and closedir closes it.
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return fail("cannot be read");
  }
  std::vector<std::string> names;
  while (dirent* e = ::readdir(dir)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(std::move(n));
  }
  // Each level keeps its folder open while its children go, so this bounds the open descriptors as
  // well as the recursion.
  if (depth >= 32) {
    errno = ELOOP;
    fail("is nested too deep");
  } else {
    // A failed child does not stop its siblings. The parent then fails as not empty, but fail
    // keeps the first message, which names the real cause.
    for (const std::string& n : names) RemoveAt(::dirfd(dir), n, shown + "/" + n, depth + 1, error);
  }
  ::closedir(dir);
  if (::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) fail("cannot be removed");
}

}  // namespace

std::string RemoveTreeNoFollow(const std::string& path) {
  std::string error;
  // openat reports ENOENT for an empty path, which RemoveAt would take as already gone.
  if (path.empty()) return "no folder named";
  RemoveAt(AT_FDCWD, path, path, 0, error);
  return error;
}

}  // namespace Packages
