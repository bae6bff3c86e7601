#include "listing_file.h"

#include <cerrno>
#include <cstring>

#include "text_codec.h"

namespace hitaki {
namespace {
constexpr std::size_t kFlushSize = 1 << 20;
}

bool ListingFile::Create(const std::string& path) {
  Close();
  error_.clear();
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    error_ = std::strerror(errno);
    return false;
  }
  return true;
}

void ListingFile::WriteLine(std::string_view utf8) {
  if (!file_) return;
  if (encoding_ == ListingEncoding::Utf8) {
    buffer_ += utf8;
  } else {
    AppendCp932(buffer_, utf8);
  }
  buffer_ += "\r\n";
  if (buffer_.size() >= kFlushSize) Flush();
}

void ListingFile::Flush() {
  if (!file_ || buffer_.empty()) return;
  if (ok() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) {
    error_ = std::strerror(errno);
  }
  buffer_.clear();
}

bool ListingFile::Close() {
  if (!file_) return ok();
  Flush();
  if (std::fclose(file_) != 0 && ok()) error_ = std::strerror(errno);
  file_ = nullptr;
  return ok();
}

}  // namespace hitaki
