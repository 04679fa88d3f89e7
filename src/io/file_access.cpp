#include "io/file_access.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace calcorra {

namespace {

constexpr int kMostLinks = 40;  // links followed before a path counts as a loop, as the kernel counts

// A descriptor closed when it goes out of scope.
struct Descriptor {
  int fd;
  explicit Descriptor(int opened) : fd(opened) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

// Holds back every signal but those of a fault while it lives: a signal
// that comes meanwhile acts only once the files are in order again.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigfillset(&held);
    for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS}) sigdelset(&held, fault);
    sigprocmask(SIG_BLOCK, &held, &previous_);
  }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

 private:
  sigset_t previous_;
};

bool isUsablePath(const std::string& path) { return !path.empty() && path.find('\0') == std::string::npos; }

mode_t newFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

FileIdentity identityOf(const struct stat& info) {
  int64_t modifiedNs = int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
  return {info.st_dev, info.st_ino, info.st_size, modifiedNs};
}

// Whether the link "path", of status "link", may be followed.  The program
// resolves links itself, so the kernel's fs.protected_symlinks never looks
// at them: this is its rule.  In a sticky folder that everyone may write,
// another user's link could lead a save onto any file the user may write.
bool mayFollow(const std::string& path, const struct stat& link) {
  if (link.st_uid == geteuid()) return true;
  std::string folderName = folderOf(path);
  struct stat folder;
  if (stat(folderName.empty() ? "." : folderName.c_str(), &folder) != 0) return false;
  bool shared = (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
  return !shared || folder.st_uid == link.st_uid;
}

// Follows the symbolic links at "path" to where they lead, which need not
// exist; false for a loop, a link that cannot be read or one that may not
// be followed.
bool followLinks(std::string& path) {
  for (int hop = 0; hop < kMostLinks; ++hop) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
    if (!mayFollow(path, info)) return false;
    char link[PATH_MAX];
    ssize_t length = readlink(path.c_str(), link, sizeof link);
    if (length <= 0 || size_t(length) == sizeof link) return false;
    path = link[0] == '/' ? std::string(link, size_t(length)) : folderOf(path) + std::string(link, size_t(length));
  }
  return false;
}

// Whether the user may open the regular file "path" for writing; tried
// without truncating, so that it answers for read-only mounts, permissions
// and access rules alike.
bool mayWrite(const std::string& path) {
  Descriptor file(open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
  return file.fd >= 0;
}

// Whether the user may make files in "folder" ("" for the current one).
bool mayCreateIn(const std::string& folder) {
  return faccessat(AT_FDCWD, folder.empty() ? "." : folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool readAll(int fd, size_t limit, std::string& bytes) {
  bytes.clear();
  char chunk[1 << 16];
  while (bytes.size() < limit) {
    ssize_t got = read(fd, chunk, std::min(sizeof chunk, limit - bytes.size()));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    bytes.append(chunk, size_t(got));
  }
  return true;
}

bool writeAllAt(int fd, std::string_view bytes, off_t at) {
  while (!bytes.empty()) {
    ssize_t written = pwrite(fd, bytes.data(), bytes.size(), at);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(size_t(written));
    at += written;
  }
  return true;
}

// Flushes the file "fd" to disk and gives its identity to "written" (when given).
bool flush(int fd, FileIdentity* written) {
  struct stat info;
  if (fsync(fd) != 0 || (written != nullptr && fstat(fd, &info) != 0)) return false;
  if (written != nullptr) *written = identityOf(info);
  return true;
}

// Writes "bytes" into the new file "fd" with permissions "mode", flushed to disk.
bool fillNewFile(int fd, std::string_view bytes, mode_t mode, FileIdentity* written) {
  return writeAllAt(fd, bytes, 0) && fchmod(fd, mode) == 0 && flush(fd, written);
}

bool renameOrRemove(const std::string& temporary, const std::string& path) {
  if (std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  unlink(temporary.c_str());
  return false;
}

// Gives the unnamed file "fd" a temporary name beside "path" and renames it
// over "path"; the name exists only while signals are held.
bool linkIntoPlace(int fd, const std::string& path) {
  const std::string open = "/proc/self/fd/" + std::to_string(fd);
  const std::string stem = folderOf(path) + ".calcorra-" + std::to_string(getpid()) + "-";
  SignalsHeld held;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temporary = stem + std::to_string(attempt);
    if (linkat(AT_FDCWD, open.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0)
      return renameOrRemove(temporary, path);
    if (errno != EEXIST) return false;
  }
  return false;
}

// For file systems without unnamed files: a named temporary file, made,
// filled and renamed while signals are held.
bool writeNamedAndRename(const WriteTarget& target, std::string_view bytes, FileIdentity* written) {
  std::string temporary = folderOf(target.path) + ".calcorra-XXXXXX";
  SignalsHeld held;
  int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool filled = fillNewFile(fd, bytes, target.mode, written);
  if (close(fd) == 0 && filled) return renameOrRemove(temporary, target.path);
  unlink(temporary.c_str());
  return false;
}

bool writeAndRename(const WriteTarget& target, std::string_view bytes, FileIdentity* written) {
  std::string folder = folderOf(target.path);
  Descriptor file(open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
  if (file.fd < 0) return writeNamedAndRename(target, bytes, written);
  if (!fillNewFile(file.fd, bytes, target.mode, written)) return false;
  // Without /proc the file cannot be named: write it again under a name.
  return linkIntoPlace(file.fd, target.path) || writeNamedAndRename(target, bytes, written);
}

bool replaceContents(int fd, std::string_view bytes, FileIdentity* written) {
  return writeAllAt(fd, bytes, 0) && ftruncate(fd, off_t(bytes.size())) == 0 && flush(fd, written);
}

// Writes through the existing file, keeping its inode, owner and links; its
// old contents are held in memory, and signals held, until the new ones
// are on disk.
bool writeInPlace(const WriteTarget& target, std::string_view bytes, FileIdentity* written) {
  SignalsHeld held;
  Descriptor file(open(target.path.c_str(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
  struct stat info;
  std::string old;
  if (file.fd < 0 || fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      !readAll(file.fd, size_t(info.st_size), old))
    return false;
  if (replaceContents(file.fd, bytes, written)) return true;
  replaceContents(file.fd, old, nullptr);
  return false;
}

}  // namespace

std::optional<FileIdentity> regularFileIdentity(const std::string& path) {
  struct stat info;
  if (!isUsablePath(path) || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return identityOf(info);
}

std::string folderOf(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

int openRegularFile(const std::string& path) {
  struct stat info;
  // Looked at before opening, as opening some devices does something.
  if (!isUsablePath(path) || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) return fd;
  if (fd >= 0) close(fd);
  return -1;
}

bool readRegularFile(const std::string& path, size_t limit, std::string& bytes, FileIdentity* identity) {
  Descriptor file(openRegularFile(path));
  struct stat info;
  if (file.fd < 0 || (identity != nullptr && fstat(file.fd, &info) != 0)) return false;
  if (identity != nullptr) *identity = identityOf(info);
  return readAll(file.fd, limit, bytes);
}

std::optional<WriteTarget> findWriteTarget(const std::string& path, Links links) {
  if (!isUsablePath(path)) return std::nullopt;
  WriteTarget target{path};
  if (links == Links::follow && !followLinks(target.path)) return std::nullopt;
  struct stat info;
  if (lstat(target.path.c_str(), &info) != 0) {
    if (errno != ENOENT) return std::nullopt;
    target.mode = newFileMode();
    return target;
  }
  if (S_ISLNK(info.st_mode)) {  // only when links are replaced
    target.mode = newFileMode();
    return target;
  }
  if (!S_ISREG(info.st_mode) || !mayWrite(target.path)) return std::nullopt;
  target.exists = true;
  target.identity = identityOf(info);
  target.inPlace = links == Links::follow && (info.st_nlink > 1 || info.st_uid != geteuid() ||
                                              !mayCreateIn(folderOf(target.path)));
  target.mode = info.st_mode & 07777;
  return target;
}

bool writeTarget(const WriteTarget& target, std::string_view bytes, FileIdentity* written) {
  return target.inPlace ? writeInPlace(target, bytes, written) : writeAndRename(target, bytes, written);
}

bool writeFileSafely(const std::string& path, std::string_view bytes, Links links) {
  std::optional<WriteTarget> target = findWriteTarget(path, links);
  return target && writeTarget(*target, bytes);
}

}  // namespace calcorra
