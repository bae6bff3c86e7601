/*
 * Writes a listing into a temporary file beside its target and renames it over the target only
 * when it is complete. Appended bytes collect in a buffer that a caller may swap for its own, and
 * written_ counts the bytes handed to the file, which Position, ReadBack and SeekTo rely on. A
 * PlacedWriter writes its own run at a fixed offset with pwrite and passes its first failure to
 * the ListingFile. A run ends with Finish, which may turn CR LF into LF, then Commit; any failure
 * ends in Discard.
 */
#include "listing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "file_io.h"
#include "temporary_files.h"
#include "text_codec.h"

namespace hitaki {

bool ListingFile::Create(const std::string& path) {
  // Discarding first means a second Create removes the earlier temporary file instead of leaking
  // it.
  Discard();
  error_.clear();
  path_ = path;
  const int fd = CreateReplacement(path, tempPath_);
  if (fd < 0) {
    error_ = std::strerror(errno);
    tempPath_.clear();
    return false;
  }
  file_ = ::fdopen(fd, "wb");
  if (!file_) {
    error_ = std::strerror(errno);
    ::close(fd);
    Discard();
    return false;
  }
  // The file's own buffer would only copy ours once more.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  // The 128 KiB buffer is kept across Creates and left unzeroed, since every byte is written
  // before it is read.
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
  data_ = buffer_.get();
  capacity_ = kBufferSize;
  size_ = 0;
  written_ = 0;
  return true;
}

void ListingFile::WriteLine(std::string_view utf8) {
  if (!file_) return;
  encoded_.clear();
  Encode(encoded_, utf8);
  encoded_ += "\r\n";
  Append(encoded_);
}

void ListingFile::Encode(std::string& out, std::string_view utf8) const {
  if (encoding_ == ListingEncoding::Utf8) {
    out += utf8;
  } else {
    AppendCp932(out, utf8);
  }
}

// Reached when Append finds too little room. After Flush the buffer is empty: a piece that fits is
// buffered, and a larger one goes straight to the file.
void ListingFile::AppendPastTheBuffer(std::string_view encoded) {
  if (!file_) return;
  Flush();
  if (encoded.size() <= capacity_) {
    std::memcpy(data_, encoded.data(), encoded.size());
    size_ = encoded.size();
  } else {
    // Once a write has failed, no more are tried, but written_ still grows so that Position stays
    // consistent.
    if (ok() && std::fwrite(encoded.data(), 1, encoded.size(), file_) != encoded.size()) error_ = std::strerror(errno);
    written_ += encoded.size();
  }
}

void ListingFile::Flush() {
  if (!file_ || size_ == 0) return;
  if (ok() && std::fwrite(data_, 1, size_, file_) != size_) error_ = std::strerror(errno);
  written_ += size_;
  size_ = 0;
}

bool ListingFile::ReadBack(LargeBuffer& out, std::size_t& size) {
  size = 0;
  if (!file_ || !ok()) return false;
  Flush();
  const std::size_t total = written_;
  out = LargeBuffer(total + 1);
  const int fd = ::fileno(file_);
  while (size < total) {
    // pread at explicit offsets leaves the stream's position untouched; a read of 0 bytes means
    // the file is shorter than written_, which fails.
    const ssize_t n = ::pread(fd, out.data() + size, total - size, static_cast<off_t>(size));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    size += static_cast<std::size_t>(n);
  }
  return true;
}

void ListingFile::UseBuffer(char* buffer, std::size_t size) {
  if (!file_) return;
  // The old buffer's bytes must reach the file before data_ points elsewhere.
  Flush();
  data_ = buffer;
  capacity_ = size;
}

void ListingFile::StartWriteBack() {
  if (!file_) return;
  Flush();
  if (written_ > 0) ::sync_file_range(::fileno(file_), 0, static_cast<off_t>(written_), SYNC_FILE_RANGE_WRITE);
}

void ListingFile::SeekTo(std::size_t position) {
  if (!file_) return;
  Flush();
  if (ok() && std::fseek(file_, static_cast<long>(position), SEEK_SET) != 0) error_ = std::strerror(errno);
  // written_ is set even when fseek fails, so Position counts from the requested byte.
  written_ = position;
}

void PlacedWriter::Flush() {
  std::size_t done = 0;
  while (done < size_ && error_.empty()) {
    // Each flush lands right after the previous one at start_ + written_, whatever the stream's
    // position. After an error, the remaining bytes are dropped but still counted.
    const ssize_t n = ::pwrite(fd_, data_ + done, size_ - done, static_cast<off_t>(start_ + written_ + done));
    if (n < 0) {
      if (errno != EINTR) error_ = std::strerror(errno);
    } else {
      done += static_cast<std::size_t>(n);
    }
  }
  written_ += size_;
  size_ = 0;
}

void PlacedWriter::StartWriteBack() const {
  if (written_ > 0) ::sync_file_range(fd_, static_cast<off_t>(start_), static_cast<off_t>(written_), SYNC_FILE_RANGE_WRITE);
}

std::size_t PlacedWriter::Finish() {
  Flush();
  if (!error_.empty()) file_.Fail(error_);
  return start_ + written_;
}

void ListingFile::DropBuffer() {
  data_ = nullptr;
  capacity_ = 0;
  size_ = 0;
}

// Both writers of a long body place their bytes by CR LF lines, so the lines are written with CR LF
// and the whole file is read back once and written again without the CRs. Neither encoding has a
// CR byte inside a character (code page 932's second bytes are 40 and above).
void ListingFile::DropCarriageReturns() {
  if (!ok() || !file_) return;
  const int fd = ::fileno(file_);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error_ = std::strerror(errno);
    return;
  }
  std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = n < 0 ? std::strerror(errno) : "the file became shorter while it was written";
      return;
    }
    got += static_cast<std::size_t>(n);
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Only a CR followed by LF is dropped. For example, "A\r\nB\r\n" (6 bytes) keeps 4 bytes:
    // "A\nB\n".
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    bytes[kept++] = bytes[i];
  }
  std::size_t put = 0;
  while (put < kept) {
    const ssize_t n = ::pwrite(fd, bytes.data() + put, kept - put, static_cast<off_t>(put));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error_ = std::strerror(errno);
      return;
    }
    put += static_cast<std::size_t>(n);
  }
  // The file is longer than kept, so its stale tail must be cut off.
  if (::ftruncate(fd, static_cast<off_t>(kept)) != 0) error_ = std::strerror(errno);
}

bool ListingFile::Finish() {
  if (file_) {
    Flush();
    if (lineEnds_ == LineEnds::Lf) DropCarriageReturns();
    if (std::fclose(file_) != 0 && ok()) error_ = std::strerror(errno);
    file_ = nullptr;
    DropBuffer();
  }
  if (!ok()) Discard();
  return ok();
}

bool ListingFile::Commit() {
  // Without a temporary file (never created, or already committed) there is nothing to rename.
  if (!ok() || tempPath_.empty()) return ok();
  if (std::rename(tempPath_.c_str(), path_.c_str()) != 0) {
    error_ = std::strerror(errno);
    Discard();
    return false;
  }
  // The temporary name now is the real file, so it is forgotten rather than unlinked by a later
  // Discard.
  ForgetTemporaryFile(tempPath_);
  tempPath_.clear();
  return true;
}

void ListingFile::Discard() {
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
    DropBuffer();
  }
  if (!tempPath_.empty()) {
    ::unlink(tempPath_.c_str());
    ForgetTemporaryFile(tempPath_);
  }
  tempPath_.clear();
}

}  // namespace hitaki
