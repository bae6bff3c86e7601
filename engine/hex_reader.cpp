#include "hex_reader.h"

#include "file_io.h"

namespace hitaki {

FailureText WalkFailureText(WalkResult result) {
  switch (result) {
    case WalkResult::RecordMark:
      return {"ﾚｺｰﾄﾞ検出失敗", "レコード･マークが検出できませんでした"};
    case WalkResult::FileType:
      return {"ファイル･タイプの確認作業失敗！", "ファイル･タイプの設定が間違っています"};
    case WalkResult::Checksum:
      return {"チェックサムによる確認作業失敗！", "データ又はチェック・サムが間違っています"};
    case WalkResult::AddressRange:
      return {"アドレス確認作業失敗！", "HEXファイルのアドレスがデバイスのメモリの範囲を超えています"};
    case WalkResult::Completed:
      break;
  }
  return {"", ""};
}

bool ReadInputLines(const std::string& path, TextLines& lines, std::string& error) {
  std::string bytes;
  if (!ReadFileBytes(path, bytes, error)) return false;
  lines = SplitLines(DecodeCp932(bytes));
  if (lines.size() > kMaxInputLines) {
    error = "it has " + std::to_string(lines.size()) + " lines; at most " + std::to_string(kMaxInputLines) +
            " are read";
    lines = TextLines();
    return false;
  }
  return true;
}

}  // namespace hitaki
