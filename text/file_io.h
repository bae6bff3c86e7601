// The thin layer that touches the disk; everything above it works on text in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "large_buffer.h"

namespace hitaki {

// Why a file could not be read or written, as a value: what the program finds itself, or the
// system's words for its error. Each program words the program's own reasons in its language
// (EnglishReason for the terminal; the window has its Japanese).
struct FileReason {
  enum Kind : std::uint8_t {
    System,        // the system's error, in `systemText` (strerror's words)
    Folder,        // the path names a folder, not a file
    Fifo,          // ... a FIFO
    Socket,        // ... a socket
    Device,        // ... a device
    NotRegular,    // ... anything else that is not a regular file
    TooManyLines,  // the input holds `count` lines, more than a run reads
    SourceFile,    // a listing path names `path`, a file the run reads
    TooLong,       // the input is longer than the `count` bytes that the most lines can fill
    Locked,        // another process held the folder's lock past the bounded wait
    TooLarge,      // the file is longer than the `count` bytes that are read of such a file
  };
  Kind kind = System;
  std::string systemText;
  std::size_t count = 0;
  std::string path;

  // The system's reason for the error number `error`.
  static FileReason OfErrno(int error);
  // The system's words for an error, as a file's own error text holds them.
  static FileReason OfSystemText(std::string text) {
    FileReason reason;
    reason.systemText = std::move(text);
    return reason;
  }
};

// The reason in English: "it is a folder, not a file", "it has N lines; at most 32767 are read",
// the system's words as they are.
std::string EnglishReason(const FileReason& reason);

// No limit on the size of a file that is read.
inline constexpr std::size_t kNoSizeLimit = static_cast<std::size_t>(-1);

// The most lines a run takes from its input.
inline constexpr std::size_t kMaxInputLines = 32767;

// Reads a whole file. False, with the reason in `error`, when it cannot be opened or read. Only a
// regular file (or a link to one) is read: a folder, a FIFO, a device or a socket is refused, with
// what it is as the reason, before anything waits on it (a FIFO without a writer would block the
// open, a device such as /dev/zero never ends).
// A file longer than `limit` bytes is refused as TooLarge, at once by its size, none of it read.
bool ReadFileBytes(const std::string& path, std::string& bytes, FileReason& error,
                   std::size_t limit = kNoSizeLimit);

// When `path` (or what a link there points to) is neither a regular file nor a folder, what it is,
// as the readers give it ("it is a FIFO, not a file"); empty for a file, a folder or nothing.
std::string SpecialFileKind(const std::string& path);

// When `path` (or what a link there points to) is a file longer than `limit` bytes, the reason the
// readers give it (TooLarge, in English); empty otherwise.
std::string TooLargeKind(const std::string& path, std::size_t limit);

// Reads a whole file a piece at a time through one small buffer, handing each piece to `take` in
// order: a reader that keeps only part of a file never holds the whole of it (fresh memory costs
// a page fault every 4 KB). Fails as ReadFileBytes does, possibly after some pieces were taken.
// A file longer than `limit` bytes is refused as ReadFileBytes refuses it, before a piece is taken.
bool ReadFilePieces(const std::string& path, const std::function<void(std::string_view)>& take, FileReason& error,
                    std::size_t limit = kNoSizeLimit);

// Reads a whole file into `buffer`, which it sizes to hold the contents and `spare(n)` bytes more,
// where n (at least the contents' length) is the room made for the contents: what a caller keeps
// after the contents may grow with them, so a small file gets a small buffer. `length` gets the
// number of bytes read. The bytes are read straight into the buffer, which is allocated once for a
// regular file. Fails as ReadFileBytes does.
// A file longer than `limit` bytes is not read beyond them: false with `overLimit` set (and
// `error` empty), known at once from a regular file's size.
using SpareBytes = std::size_t (*)(std::size_t contentRoom);
bool ReadFileBuffer(const std::string& path, LargeBuffer& buffer, std::size_t& length, SpareBytes spare,
                    FileReason& error, std::size_t limit, bool& overLimit);

// Writes `bytes` to a temporary file beside `path`, then renames it over `path`, so a failed write
// never leaves a half file. The new file keeps the old one's permissions (and owner and group where
// the process may set them) as CreateReplacement gives them. False with the reason in `error`.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error);

// A file of the process's own that a writer may replace without following a link or stepping past
// its mode, as read by ReadOwnWritableFile.
struct OwnFileRead {
  enum Kind {
    Read,        // `bytes` hold the file; `device` and `inode` are the opened file's
    NotOwn,      // the name may not be written: `why` says so in English ("it is a symbolic link")
    Unreadable,  // the file cannot be read: `error`
  };
  Kind kind = Read;
  std::string why;
  FileReason error;
  unsigned long long device = 0, inode = 0;
};

// Reads `path` when the name itself (no link followed) is a regular file owned by the process's
// user whose mode lets its owner write it; the name is opened without following a link and the
// opened file's own identity is the one tested and read. Anything else is NotOwn, with the reason:
// a link, not a regular file, another user's, a mode without the owner's write bit.
// A file longer than `limit` bytes is Unreadable, as TooLarge.
OwnFileRead ReadOwnWritableFile(const std::string& path, std::string& bytes, std::size_t limit = kNoSizeLimit);

// WriteFileAtomically for a file read by ReadOwnWritableFile: the rename is made only while `path`
// still names that very file (device and inode, no link); otherwise nothing is replaced and
// `replaced` is set (with `error` empty).
bool ReplaceOwnFile(const std::string& path, const std::string& bytes, const OwnFileRead& read, bool& replaced,
                    std::string& error);

// Creates an empty temporary file beside `path` (its name is `path`, ".tmp" and six characters)
// for writing, to be renamed over `path` when it is complete. When `path` itself (not what a link
// there points to) is a regular file, the new file gets its owner and group where the process may
// set them and its permission bits without set-user-ID, set-group-ID and sticky; a link, a device,
// a folder or nothing at `path` gives a new file's: 0666 less the umask, the process's owner.
// Gives the open descriptor and the name in `tempPath`, or -1 with errno set.
int CreateReplacement(const std::string& path, std::string& tempPath);

// An exclusive flock(2) on a folder, held for the object's life, that writers of the files in it
// (the register file, the listing pair) take around their read-change-replace, so that processes
// working on one folder at once take turns instead of undoing each other's work. The wait is
// bounded: a lock that another process holds longer than `kFolderLockWait` (another user can hold
// one on a shared folder forever) makes locked() false with the reason in error(). A folder that
// cannot be opened for reading is not locked, and locked() is true: the lock only orders writers
// that can take it. Within one process the lock nests: a second FolderLock on a folder that the
// process already holds shares the first one's lock instead of waiting for itself.
class FolderLock {
 public:
  static constexpr int kFolderLockWaitMilliseconds = 5000;
  // `folder` as the program keeps it: "" is the current folder.
  explicit FolderLock(const std::string& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  bool locked() const { return locked_; }
  // "the folder F is locked by another process (waited 5 seconds)", F shown as messages show paths.
  const std::string& error() const { return error_; }
  // The same without the folder's name: "it is locked by another process (waited 5 seconds)".
  const std::string& reason() const { return reason_; }

 private:
  int fd_ = -1;
  bool nested_ = false;
  bool locked_ = false;
  unsigned long long device_ = 0, inode_ = 0;
  std::string error_;
  std::string reason_;
};

// "/" ends a folder; the folder of "a/b/c" is "a/b/", of "c" it is "".
std::string FolderOf(const std::string& path);

// A folder's path as the program keeps it: ending in "/" ("a/b" gives "a/b/"). An empty path, the
// current folder, stays empty.
std::string AsFolderPath(std::string path);

}  // namespace hitaki
