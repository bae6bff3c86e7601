#include "file_io.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

namespace hitaki {

namespace {

// Reads the whole file at `path` into a buffer that `grow(n)` makes at least n bytes long (keeping
// what it holds) and `data()` gives; the bytes go straight into it, sized once for a regular file.
// `spare(room)` bytes are kept free after the room for the contents. Gives the length read, or
// false with `error`.
// One read(2) of at most `room` bytes into `into`, made again where a signal cut it short: the
// bytes read (0 at the end of the file), or -1 with `error`.
ssize_t ReadSome(int fd, char* into, std::size_t room, std::string& error) {
  for (;;) {
    const ssize_t n = ::read(fd, into, room);
    if (n >= 0) return n;
    if (errno != EINTR) {
      error = std::strerror(errno);
      return -1;
    }
  }
}

template <typename Buffer, typename Spare>
bool ReadWholeFile(const std::string& path, Buffer& buffer, Spare spare, std::size_t& length, std::string& error) {
  length = 0;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat st {};
  std::size_t expected = std::size_t{1} << 16;  // a pipe or a device: grown as it is read
  if (::fstat(fd, &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      ::close(fd);
      error = "it is a folder, not a file";
      return false;
    }
    if (S_ISREG(st.st_mode)) expected = static_cast<std::size_t>(st.st_size);
  }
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
  }
  ::close(fd);
  return true;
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

bool ReadFileBytes(const std::string& path, std::string& bytes, std::string& error) {
  bytes.clear();
  StringBuffer buffer{bytes};
  std::size_t length = 0;
  const bool read = ReadWholeFile(path, buffer, [](std::size_t) { return std::size_t{0}; }, length, error);
  bytes.resize(read ? length : 0);
  return read;
}

bool ReadFilePieces(const std::string& path, const std::function<void(std::string_view)>& take, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    error = "it is a folder, not a file";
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
                    std::string& error) {
  LargeBufferGrower grower{buffer};
  return ReadWholeFile(path, grower, spare, length, error);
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
    const int fd = ::open(tempPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

int CreateReplacement(const std::string& path, std::string& tempPath) {
  const int fd = CreateUniqueFile(path, tempPath);
  if (fd < 0) return -1;
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    // Owner first: a change of owner may clear the set-id bits that the mode then restores. A
    // process that may not give the file away may still set a group it belongs to.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    ::fchmod(fd, old.st_mode & 07777);
  } else {
    ::fchmod(fd, NewFileMode());
  }
  return fd;
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error) {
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
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  const bool synced = ::fsync(fd) == 0;
  const int syncError = errno;
  if (::close(fd) != 0 || !synced) {
    error = std::strerror(synced ? errno : syncError);
    ::unlink(temp.c_str());
    return false;
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    error = std::strerror(errno);
    ::unlink(temp.c_str());
    return false;
  }
  return true;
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
