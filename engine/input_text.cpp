#include "input_text.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "ascii_bytes.h"
#include "file_io.h"

namespace hitaki {

namespace {

// Finds the lines of ASCII text, as SplitLines would: stores the start of each of the first `room`
// lines and, after the last one stored, the end of the text. Gives the number of lines, or npos at
// the first byte beyond ASCII. Eight bytes are tested at a time for a byte beyond ASCII or below
// 0E (CR and LF are 0D and 0A); the first such byte is looked at alone.
std::size_t FindAsciiLines(const char* text, std::size_t n, std::size_t* starts, std::size_t room) {
  std::size_t count = 0;
  std::size_t lineStart = 0;
  std::size_t i = 0;
  const auto endLine = [&](std::size_t next) {
    if (count < room) starts[count] = lineStart;
    ++count;
    lineStart = next;
  };
  while (i < n) {
    if (i + 8 <= n) {
      const std::uint64_t chunk = ascii::Load8(text + i);
      if (ascii::AnyBeyondAscii8(chunk)) return std::string_view::npos;
      const std::uint64_t low = ascii::LanesBelow8(chunk, 0x0E);
      if (low == 0) {
        i += 8;
        continue;
      }
      i += static_cast<std::size_t>(__builtin_ctzll(low)) / 8;
    }
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) return std::string_view::npos;
    if (c == '\n') {
      endLine(i + 1);
    } else if (c == '\r') {
      if (i + 1 < n && text[i + 1] == '\n') ++i;
      endLine(i + 1);
    }
    ++i;
  }
  if (lineStart < n) endLine(n);
  if (count <= room) starts[count] = n;
  return count;
}

// A UTF-8 byte-order mark before the first line is dropped, and a file whose first line ends in
// LF CR (some editors' habit) gets CR LF for each LF CR: the lines are then split as any other
// file's. Both are rare, and cost nothing to a file that has neither: the first line end is looked at.
void FitLineEnds(char* text, std::size_t& length) {
  if (length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) {
    std::memmove(text, text + 3, length - 3);
    length -= 3;
  }
  const void* const firstLf = std::memchr(text, '\n', length);
  if (!firstLf) return;
  std::size_t i = static_cast<std::size_t>(static_cast<const char*>(firstLf) - text);
  if (i + 1 >= length || text[i + 1] != '\r' || (i > 0 && text[i - 1] == '\r')) return;
  for (; i + 1 < length; ++i) {
    if (text[i] == '\n' && text[i + 1] == '\r') {
      text[i] = '\r';
      text[i + 1] = '\n';
      ++i;
    }
  }
}

FileReason TooManyLines(std::size_t count) {
  FileReason reason;
  reason.kind = FileReason::TooManyLines;
  reason.count = count;
  return reason;
}

}  // namespace

bool ReadInput(const std::string& path, InputText& input, FileReason& error) {
  input = InputText();
  // The line index goes after the bytes, on an 8-byte boundary: one start per line the run takes,
  // and the end of the text. Every line holds a byte, so a short file has as many lines at most as
  // bytes, and its index is as short: a tiny input takes a few bytes of the heap, not the room of
  // 32767 lines, which would be a mapping of its own and a large page to clear.
  const auto indexBytes = [](std::size_t room) {
    return 7 + (std::min(room, kMaxInputLines) + 1) * sizeof(std::size_t);
  };
  LargeBuffer buffer;
  std::size_t length = 0;
  bool overLimit = false;
  if (!ReadFileBuffer(path, buffer, length, indexBytes, error, kMaxInputBytes, overLimit)) {
    if (overLimit) {
      error = FileReason();
      error.kind = FileReason::TooLong;
      error.count = kMaxInputBytes;
    }
    return false;
  }
  FitLineEnds(buffer.data(), length);
  // The line index after the text, at the first address aligned for its entries.
  constexpr std::size_t kAlign = alignof(std::size_t);
  const std::size_t indexAt = (length + kAlign - 1) / kAlign * kAlign;
  auto* const starts = reinterpret_cast<std::size_t*>(buffer.data() + indexAt);
  const std::size_t count = FindAsciiLines(buffer.data(), length, starts, std::min(length, kMaxInputLines));
  if (count != std::string_view::npos) {
    if (count > kMaxInputLines) {
      error = TooManyLines(count);
      return false;
    }
    input.bytes_.buffer_ = std::move(buffer);
    input.bytes_.starts_ = starts;
    input.bytes_.count_ = count;
    return true;
  }
  input.ascii_ = false;
  input.decoded_ = SplitLines(DecodeCp932(std::string_view(buffer.data(), length)));
  if (input.decoded_.size() > kMaxInputLines) {
    error = TooManyLines(input.decoded_.size());
    input = InputText();
    return false;
  }
  return true;
}

}  // namespace hitaki
