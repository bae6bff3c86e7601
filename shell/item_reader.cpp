#include "item_reader.h"

#include "text_codec.h"

namespace hitaki {
namespace {

bool IsLineEnd(char16_t c) { return c == u'\r' || c == u'\n'; }
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

}  // namespace

void ItemReader::SkipLineEnd() {
  if (pos_ < text_.size() && text_[pos_] == u'\r') {
    ++pos_;
    if (pos_ < text_.size() && text_[pos_] == u'\n') ++pos_;
  } else if (pos_ < text_.size() && text_[pos_] == u'\n') {
    ++pos_;
  }
}

std::optional<std::string> ItemReader::Next() {
  if (pos_ >= text_.size()) return std::nullopt;
  while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
  std::u16string item;
  if (pos_ < text_.size() && text_[pos_] == u'"') {
    const std::size_t close = text_.find(u'"', pos_ + 1);
    const std::size_t end = close == std::u16string_view::npos ? text_.size() : close;
    item = text_.substr(pos_ + 1, end - pos_ - 1);
    pos_ = end == text_.size() ? end : end + 1;
    // Whatever follows the closing quote up to the delimiter is not part of the item.
    while (pos_ < text_.size() && text_[pos_] != u',' && !IsLineEnd(text_[pos_])) ++pos_;
  } else {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != u',' && !IsLineEnd(text_[pos_])) ++pos_;
    item = text_.substr(start, pos_ - start);
  }
  if (pos_ < text_.size() && text_[pos_] == u',') {
    ++pos_;
  } else {
    SkipLineEnd();
  }
  return Utf16ToUtf8(item);
}

std::optional<bool> FirstItemIsEmpty(std::string_view bytes) {
  FirstItemScanner scanner;
  scanner.Take(bytes);
  return scanner.Finish();
}

void FirstItemScanner::Take(std::string_view piece) {
  for (const char c : piece) {
    switch (state_) {
      case State::Start:
      case State::Blanks:
        state_ = State::Blanks;
        if (c == ' ' || c == '\t') break;
        if (c == '"') {
          state_ = State::Quote;  // a quoted item runs to the next quote, or to the end of the text
        } else {
          empty_ = c == ',' || c == '\r' || c == '\n';
          state_ = State::Decided;
        }
        break;
      case State::Quote:
        empty_ = c == '"';
        state_ = State::Decided;
        break;
      case State::Decided:
        return;
    }
  }
}

std::optional<bool> FirstItemScanner::Finish() const {
  switch (state_) {
    case State::Start:
      return std::nullopt;
    case State::Blanks:  // blanks alone, or a quote as the last byte: an empty item
    case State::Quote:
      return true;
    case State::Decided:
      break;
  }
  return empty_;
}

}  // namespace hitaki
