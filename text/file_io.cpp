#include "file_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "temporary_files.h"
#include "text_codec.h"

namespace hitaki {

namespace {

// Reads the whole file at `path` into a buffer that `grow(n)` makes at least n bytes long (keeping
// what it holds) and `data()` gives; the bytes go straight into it, sized once for a regular file.
// `spare(room)` bytes are kept free after the room for the contents. Gives the length read, or
// false with `error`.
// One read(2) of at most `room` bytes into `into`, made again where a signal cut it short: the
// bytes read (0 at the end of the file), or -1 with `error`.
ssize_t ReadSome(int fd, char* into, std::size_t room, FileReason& error) {
  for (;;) {
    const ssize_t n = ::read(fd, into, room);
    if (n >= 0) return n;
    if (errno != EINTR) {
      error = FileReason::OfErrno(errno);
      return -1;
    }
  }
}

// What a file that is not a regular one is, for the reason it is refused.
FileReason NotAFile(mode_t mode) {
  FileReason reason;
  reason.kind = S_ISDIR(mode)                    ? FileReason::Folder
                : S_ISFIFO(mode)                 ? FileReason::Fifo
                : S_ISSOCK(mode)                 ? FileReason::Socket
                : (S_ISCHR(mode) || S_ISBLK(mode)) ? FileReason::Device
                                                 : FileReason::NotRegular;
  return reason;
}

// Opens `path` for reading when it is a regular file (a link to one will do), giving its size.
// Anything else is refused before it can make the open or a read wait (a FIFO without a writer
// blocks the open) or run without end (/dev/zero): -1 with `error`. The open does not wait
// either, should the name be swapped for a FIFO between the look and the open.
int OpenRegularFile(const std::string& path, std::size_t& size, FileReason& error) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    error = NotAFile(st.st_mode);
    return -1;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = FileReason::OfErrno(errno);
    return -1;
  }
  if (::fstat(fd, &st) != 0) {
    error = FileReason::OfErrno(errno);
    ::close(fd);
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    error = NotAFile(st.st_mode);
    ::close(fd);
    return -1;
  }
  size = static_cast<std::size_t>(st.st_size);
  return fd;
}

template <typename Buffer, typename Spare>
bool ReadWholeFile(const std::string& path, Buffer& buffer, Spare spare, std::size_t& length, FileReason& error,
                   std::size_t limit = SIZE_MAX, bool* overLimit = nullptr) {
  length = 0;
  std::size_t expected = 0;
  const int fd = OpenRegularFile(path, expected, error);
  if (fd < 0) return false;
  const auto tooLong = [&] {
    ::close(fd);
    error = FileReason();
    if (overLimit) *overLimit = true;
    return false;
  };
  if (expected > limit) return tooLong();
  // One byte more than the file holds, so the read that finds its end needs no larger buffer.
  std::size_t room = expected + 1;
  buffer.grow(room + spare(room));
  for (;;) {
    if (length == room) {
      room *= 2;
      buffer.grow(room + spare(room));
    }
    const ssize_t n = ReadSome(fd, buffer.data() + length, room - length, error);
    if (n == 0) break;
    if (n < 0) {
      ::close(fd);
      return false;
    }
    length += static_cast<std::size_t>(n);
    if (length > limit) return tooLong();  // a file that grows while it is read
  }
  ::close(fd);
  return true;
}

// Why a file longer than `limit` bytes is not read.
FileReason TooLargeReason(std::size_t limit) {
  FileReason reason;
  reason.kind = FileReason::TooLarge;
  reason.count = limit;
  return reason;
}

struct StringBuffer {
  std::string& bytes;
  void grow(std::size_t n) { bytes.resize(n); }
  char* data() { return bytes.data(); }
};

struct LargeBufferGrower {
  LargeBuffer& buffer;
  std::size_t kept = 0;
  void grow(std::size_t n) {
    LargeBuffer larger(n);
    if (kept) std::memcpy(larger.data(), buffer.data(), kept);
    buffer = std::move(larger);
    kept = n;
  }
  char* data() { return buffer.data(); }
};

}  // namespace

FileReason FileReason::OfErrno(int error) {
  FileReason reason;
  reason.systemText = std::strerror(error);
  return reason;
}

std::string EnglishReason(const FileReason& reason) {
  switch (reason.kind) {
    case FileReason::System:
      return reason.systemText;
    case FileReason::Folder:
      return "it is a folder, not a file";
    case FileReason::Fifo:
      return "it is a FIFO, not a file";
    case FileReason::Socket:
      return "it is a socket, not a file";
    case FileReason::Device:
      return "it is a device, not a file";
    case FileReason::NotRegular:
      return "it is not a regular file";
    case FileReason::TooManyLines:
      return "it has " + std::to_string(reason.count) + " lines; at most " + std::to_string(kMaxInputLines) +
             " are read";
    case FileReason::SourceFile:
      return "it is the file being read, " + SanitizeUtf8(reason.path);
    case FileReason::TooLong:
      return "it is longer than the " + std::to_string(reason.count) + " bytes that " +
             std::to_string(kMaxInputLines) + " lines of records can fill; at most " +
             std::to_string(kMaxInputLines) + " lines are read";
    case FileReason::Locked:
      return "it is locked by another process (waited " +
             std::to_string(FolderLock::kFolderLockWaitMilliseconds / 1000) + " seconds)";
    case FileReason::TooLarge:
      return "it is longer than " + std::to_string(reason.count) + " bytes (" +
             std::to_string(reason.count >> 20) + " MiB), far beyond any real one, and is not read";
  }
  return reason.systemText;
}

std::string SpecialFileKind(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) return {};
  return EnglishReason(NotAFile(st.st_mode));
}

std::string TooLargeKind(const std::string& path, std::size_t limit) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::size_t>(st.st_size) <= limit) return {};
  return EnglishReason(TooLargeReason(limit));
}

bool ReadFileBytes(const std::string& path, std::string& bytes, FileReason& error, std::size_t limit) {
  bytes.clear();
  StringBuffer buffer{bytes};
  std::size_t length = 0;
  bool overLimit = false;
  const bool read =
      ReadWholeFile(path, buffer, [](std::size_t) { return std::size_t{0}; }, length, error, limit, &overLimit);
  if (overLimit) error = TooLargeReason(limit);
  bytes.resize(read ? length : 0);
  return read;
}

bool ReadFilePieces(const std::string& path, const std::function<void(std::string_view)>& take, FileReason& error,
                    std::size_t limit) {
  std::size_t size = 0;
  const int fd = OpenRegularFile(path, size, error);
  if (fd < 0) return false;
  if (size > limit) {
    ::close(fd);
    error = TooLargeReason(limit);
    return false;
  }
  constexpr std::size_t kPiece = std::size_t{8} << 10;
  const std::unique_ptr<char[]> buffer(new char[kPiece]);
  for (;;) {
    const ssize_t n = ReadSome(fd, buffer.get(), kPiece, error);
    if (n == 0) break;
    if (n < 0) {
      ::close(fd);
      return false;
    }
    take(std::string_view(buffer.get(), static_cast<std::size_t>(n)));
  }
  ::close(fd);
  return true;
}

bool ReadFileBuffer(const std::string& path, LargeBuffer& buffer, std::size_t& length, SpareBytes spare,
                    FileReason& error, std::size_t limit, bool& overLimit) {
  overLimit = false;
  LargeBufferGrower grower{buffer};
  return ReadWholeFile(path, grower, spare, length, error, limit, &overLimit);
}

namespace {

// The permission bits a file created now gets: 0666 less the umask.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

namespace {

// Creates `path` and six characters of [A-Za-z0-9], as mkostemp does, but with the characters from
// getrandom: mkostemp's own come from the clock, whose first reading maps the clock's pages into
// the process, page faults that a short run would pay for nothing else. The file is made with
// O_EXCL, so an existing file or link of that name is never opened; another name is tried then.
int CreateUniqueFile(const std::string& path, std::string& tempPath) {
  constexpr char kCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static thread_local std::uint64_t fallback = 0;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
      // No random bytes to be had: the process, the stack's place and a count.
      fallback += 0x9E3779B97F4A7C15u;
      bits = fallback ^ (static_cast<std::uint64_t>(::getpid()) << 32) ^ reinterpret_cast<std::uintptr_t>(&bits);
      bits ^= bits >> 29;
      bits *= 0xBF58476D1CE4E5B9u;
      bits ^= bits >> 32;
    }
    tempPath = path + ".tmp";
    for (int i = 0; i < 6; ++i) {
      tempPath += kCharacters[bits % 62];
      bits /= 62;
    }
    // Kept by name at once, and locked while it is open: an ending signal removes it, and a later
    // run's sweep of stale temporary files (RemoveStaleTemporaryFiles) leaves it alone.
    const EndingSignalsHeldBack heldBack;
    const int fd = ::open(tempPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      KeepTemporaryFile(tempPath);
      ::flock(fd, LOCK_EX | LOCK_NB);
      return fd;
    }
    if (errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

int CreateReplacement(const std::string& path, std::string& tempPath) {
  const int fd = CreateUniqueFile(path, tempPath);
  if (fd < 0) return -1;
  // The name itself, not what it points to: a link planted in a shared folder must not hand its
  // target's owner or mode (another user's, or a set-user-ID program's) to the new file.
  struct stat old {};
  if (::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    // Owner first, then the mode. A process that may not give the file away may still set a group
    // it belongs to. The set-id and sticky bits are never copied: a listing or a settings file is
    // no program to run with another's rights.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    ::fchmod(fd, old.st_mode & 0777);
  } else {
    ::fchmod(fd, NewFileMode());
  }
  return fd;
}

OwnFileRead ReadOwnWritableFile(const std::string& path, std::string& bytes, std::size_t limit) {
  OwnFileRead read;
  bytes.clear();
  const auto notOwn = [&](std::string why) {
    read.kind = OwnFileRead::NotOwn;
    read.why = std::move(why);
    return read;
  };
  // O_NOFOLLOW: a link at the name is refused by the open itself (ELOOP), not by a look before it
  // that another process could answer with a swap.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    struct stat named {};
    if (errno == ELOOP && ::lstat(path.c_str(), &named) == 0 && S_ISLNK(named.st_mode)) {
      return notOwn("it is a symbolic link, which is not followed");
    }
    read.kind = OwnFileRead::Unreadable;
    read.error = FileReason::OfErrno(errno);
    return read;
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } const closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    read.kind = OwnFileRead::Unreadable;
    read.error = FileReason::OfErrno(errno);
    return read;
  }
  if (!S_ISREG(st.st_mode)) return notOwn(EnglishReason(NotAFile(st.st_mode)));
  if (st.st_uid != ::geteuid()) return notOwn("it belongs to another user (uid " + std::to_string(st.st_uid) + ")");
  if ((st.st_mode & S_IWUSR) == 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return notOwn(std::string("its mode ") + mode + " does not let its owner write it");
  }
  read.device = st.st_dev;
  read.inode = st.st_ino;
  if (static_cast<std::size_t>(st.st_size) > limit) {
    read.kind = OwnFileRead::Unreadable;
    read.error = TooLargeReason(limit);
    return read;
  }
  std::size_t room = static_cast<std::size_t>(st.st_size) + 1;
  bytes.resize(room);
  std::size_t length = 0;
  for (;;) {
    if (length == room) bytes.resize(room *= 2);
    const ssize_t n = ReadSome(fd, bytes.data() + length, room - length, read.error);
    if (n == 0) break;
    if (n < 0) {
      bytes.clear();
      read.kind = OwnFileRead::Unreadable;
      return read;
    }
    length += static_cast<std::size_t>(n);
  }
  bytes.resize(length);
  return read;
}

namespace {

// Writes `bytes` to a temporary file beside `path` and renames it over `path` when `stillOurs()`
// holds just before; a failed write or a false `stillOurs` leaves no temporary file.
bool WriteAndRename(const std::string& path, const std::string& bytes, const std::function<bool()>& stillOurs,
                    bool& vetoed, std::string& error);

}  // namespace

bool ReplaceOwnFile(const std::string& path, const std::string& bytes, const OwnFileRead& read, bool& replaced,
                    std::string& error) {
  const auto stillOurs = [&] {
    struct stat named {};
    return ::lstat(path.c_str(), &named) == 0 && S_ISREG(named.st_mode) && named.st_dev == read.device &&
           named.st_ino == read.inode;
  };
  return WriteAndRename(path, bytes, stillOurs, replaced, error);
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error) {
  bool vetoed = false;
  return WriteAndRename(path, bytes, {}, vetoed, error);
}

namespace {

bool WriteAndRename(const std::string& path, const std::string& bytes, const std::function<bool()>& stillOurs,
                    bool& vetoed, std::string& error) {
  vetoed = false;
  std::string temp;
  const int fd = CreateReplacement(path, temp);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = std::strerror(errno);
      ::close(fd);
      ::unlink(temp.c_str());
      ForgetTemporaryFile(temp);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  const bool synced = ::fsync(fd) == 0;
  const int syncError = errno;
  if (::close(fd) != 0 || !synced) {
    error = std::strerror(synced ? errno : syncError);
    ::unlink(temp.c_str());
    ForgetTemporaryFile(temp);
    return false;
  }
  if (stillOurs && !stillOurs()) {
    vetoed = true;
    error.clear();
    ::unlink(temp.c_str());
    ForgetTemporaryFile(temp);
    return false;
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    error = std::strerror(errno);
    ::unlink(temp.c_str());
    ForgetTemporaryFile(temp);
    return false;
  }
  ForgetTemporaryFile(temp);
  return true;
}

}  // namespace

namespace {

// The folder locks this process holds, by the folder's device and inode, with how many FolderLock
// objects share each.
struct HeldLock {
  unsigned long long device, inode;
  int fd;
  int holders;
};
std::mutex heldLocksMutex;
std::vector<HeldLock> heldLocks;

}  // namespace

FolderLock::FolderLock(const std::string& folder) {
  const std::string name = folder.empty() ? std::string(".") : folder;
  fd_ = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
    // Unreadable: there is nothing to lock, and the writers that can lock still take turns.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    locked_ = true;
    return;
  }
  device_ = st.st_dev;
  inode_ = st.st_ino;
  {
    const std::lock_guard<std::mutex> guard(heldLocksMutex);
    for (HeldLock& held : heldLocks) {
      if (held.device == device_ && held.inode == inode_) {
        ++held.holders;
        ::close(fd_);
        fd_ = -1;
        nested_ = true;
        locked_ = true;
        return;
      }
    }
  }
  // Polled rather than waited for with a timer: no signal handler and no alarm of the process's
  // is taken, and a lock given up is taken within a few milliseconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFolderLockWaitMilliseconds);
  for (;;) {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) break;
    if (errno != EWOULDBLOCK && errno != EINTR) {
      // A file system without locks: as an unreadable folder.
      ::close(fd_);
      fd_ = -1;
      locked_ = true;
      return;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      ::close(fd_);
      fd_ = -1;
      reason_ = "it is locked by another process (waited " + std::to_string(kFolderLockWaitMilliseconds / 1000) +
                " seconds)";
      error_ = "the folder " + ShownText(name) + " " + reason_.substr(3);
      return;
    }
    const timespec pause{0, 5'000'000};
    ::nanosleep(&pause, nullptr);
  }
  locked_ = true;
  const std::lock_guard<std::mutex> guard(heldLocksMutex);
  heldLocks.push_back({device_, inode_, fd_, 1});
}

FolderLock::~FolderLock() {
  if (!locked_ || (fd_ < 0 && !nested_)) return;
  const std::lock_guard<std::mutex> guard(heldLocksMutex);
  for (auto held = heldLocks.begin(); held != heldLocks.end(); ++held) {
    if (held->device != device_ || held->inode != inode_) continue;
    if (--held->holders == 0) {
      ::close(held->fd);  // releases the lock
      heldLocks.erase(held);
    }
    return;
  }
}

std::string AsFolderPath(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace hitaki
