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
  if (bytes.empty()) return std::nullopt;
  std::size_t pos = 0;
  while (pos < bytes.size() && (bytes[pos] == ' ' || bytes[pos] == '\t')) ++pos;
  if (pos == bytes.size()) return true;
  const char c = bytes[pos];
  // A quoted item runs to the next quote, or to the end of the text when none follows.
  if (c == '"') return pos + 1 == bytes.size() || bytes[pos + 1] == '"';
  return c == ',' || c == '\r' || c == '\n';
}

}  // namespace hitaki
