// A listing file written line by line, each line ended by CR LF, in the chosen encoding.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "run_state.h"

namespace hitaki {

class ListingFile {
 public:
  explicit ListingFile(ListingEncoding encoding) : encoding_(encoding) {}
  ~ListingFile() { Close(); }
  ListingFile(const ListingFile&) = delete;
  ListingFile& operator=(const ListingFile&) = delete;

  // Creates or replaces the file. False, with the reason in error(), when it cannot be created.
  bool Create(const std::string& path);

  // Appends one line (UTF-8, without its line end).
  void WriteLine(std::string_view utf8);

  // Writes what is buffered and closes the file. False when a write failed at any point.
  bool Close();

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  void Flush();

  ListingEncoding encoding_;
  std::FILE* file_ = nullptr;
  std::string buffer_;
  std::string error_;
};

}  // namespace hitaki
