#include "listing_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "file_io.h"
#include "temporary_files.h"
#include "text_codec.h"

namespace hitaki {

bool ListingFile::Create(const std::string& path) {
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

void ListingFile::AppendPastTheBuffer(std::string_view encoded) {
  if (!file_) return;
  Flush();
  if (encoded.size() <= capacity_) {
    std::memcpy(data_, encoded.data(), encoded.size());
    size_ = encoded.size();
  } else {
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
    const ssize_t n = ::pread(fd, out.data() + size, total - size, static_cast<off_t>(size));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    size += static_cast<std::size_t>(n);
  }
  return true;
}

void ListingFile::UseBuffer(char* buffer, std::size_t size) {
  if (!file_) return;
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
  written_ = position;
}

void PlacedWriter::Flush() {
  std::size_t done = 0;
  while (done < size_ && error_.empty()) {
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

bool ListingFile::Finish() {
  if (file_) {
    Flush();
    if (std::fclose(file_) != 0 && ok()) error_ = std::strerror(errno);
    file_ = nullptr;
    DropBuffer();
  }
  if (!ok()) Discard();
  return ok();
}

bool ListingFile::Commit() {
  if (!ok() || tempPath_.empty()) return ok();
  if (std::rename(tempPath_.c_str(), path_.c_str()) != 0) {
    error_ = std::strerror(errno);
    Discard();
    return false;
  }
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
