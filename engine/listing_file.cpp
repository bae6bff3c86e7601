#include "listing_file.h"

#include <cerrno>
#include <cstring>

#include "text_codec.h"

namespace hitaki {

bool ListingFile::Create(const std::string& path) {
  Close();
  error_.clear();
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    error_ = std::strerror(errno);
    return false;
  }
  // The file's own buffer would only copy ours once more.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
  data_ = buffer_.get();
  capacity_ = kBufferSize;
  size_ = 0;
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
  } else if (ok() && std::fwrite(encoded.data(), 1, encoded.size(), file_) != encoded.size()) {
    error_ = std::strerror(errno);
  }
}

void ListingFile::Flush() {
  if (!file_ || size_ == 0) return;
  if (ok() && std::fwrite(data_, 1, size_, file_) != size_) error_ = std::strerror(errno);
  size_ = 0;
}

void ListingFile::UseBuffer(char* buffer, std::size_t size) {
  if (!file_) return;
  Flush();
  data_ = buffer;
  capacity_ = size;
}

bool ListingFile::Close() {
  if (!file_) return ok();
  Flush();
  if (std::fclose(file_) != 0 && ok()) error_ = std::strerror(errno);
  file_ = nullptr;
  data_ = nullptr;
  capacity_ = 0;
  size_ = 0;
  return ok();
}

}  // namespace hitaki
