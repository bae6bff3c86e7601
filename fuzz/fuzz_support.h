// Pieces shared by the fuzz targets: a user interface whose answers come from the fuzzer's input,
// and checks of the listing files. Their scratch folder is the tests' (test_support.h), made in
// memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "test_support.h"
#include "user_interface.h"

namespace hitaki::fuzz {

// Stops the fuzzer with a message: a broken promise of the code under test, not a bad input.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

// Answers the configuration-word question with one bit of the input after another, so the
// fuzzer reaches both answers, and counts the failures reported.
class InputAnswers : public UserInterface {
 public:
  explicit InputAnswers(std::string_view input) : input_(input) {}
  void ReportFailure(const std::string&, const std::string&) override { ++failures; }
  bool AskYesNo(const std::string&, const std::string&) override {
    if (input_.empty()) return false;
    const std::size_t bit = questions++ % (input_.size() * 8);
    return (static_cast<unsigned char>(input_[bit / 8]) >> (bit % 8)) & 1;
  }

  int failures = 0;
  std::size_t questions = 0;

 private:
  std::string_view input_;
};

// FNV-1a over the input: picks the window's options, so every file also runs with other options.
inline std::uint32_t Hash(std::string_view bytes) {
  std::uint32_t h = 2166136261u;
  for (const char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

// True when every CR in `bytes` starts a CR LF and every LF ends one: no line was broken.
inline bool LinesIntact(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')) return false;
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) return false;
  }
  return bytes.empty() || (bytes.size() >= 2 && bytes.substr(bytes.size() - 2) == "\r\n");
}

}  // namespace hitaki::fuzz
