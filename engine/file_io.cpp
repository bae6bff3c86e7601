/*
 * Reads and writes whole files through POSIX calls. WriteFileAtomically writes into a temporary
 * that CreateReplacement makes beside the target, syncs it and renames it over the target, so a
 * failed write leaves the old file as it was. SameFile compares device and inode numbers, so two
 * paths to one file match.
 */
#include "file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace hitaki {

bool ReadFileBytes(const std::string& path, std::string& bytes, std::string& error) {
  bytes.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  // A failing fstat is no error here: the read goes on, only without reserving the size first.
  struct stat st {};
  if (::fstat(fd, &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      ::close(fd);
      error = "it is a folder, not a file";
      return false;
    }
    if (S_ISREG(st.st_mode)) bytes.reserve(static_cast<std::size_t>(st.st_size));
  }
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      error = std::strerror(errno);
      ::close(fd);
      return false;
    }
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

namespace {

// The permission bits a file created now gets: 0666 less the umask.
mode_t NewFileMode() {
  // The umask can only be read by setting it, so it is set to 0 and put back at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

int CreateReplacement(const std::string& path, std::string& tempPath) {
  // mkostemp replaces the six X characters, so the temporary sits in the target's own folder and
  // the later rename stays on one file system.
  tempPath = path + ".tmpXXXXXX";
  const int fd = ::mkostemp(tempPath.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat old {};
  // A regular file already at the path passes its owner, group and permission bits on to the
  // replacement; otherwise the new file gets the mode a fresh creation would.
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
  // errno is kept right after fsync, since close may overwrite it before the message is chosen.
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

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // The slash is kept: "in/a.hex" gives "in/", and a path without a slash gives an empty string.
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace hitaki
