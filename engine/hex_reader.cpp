#include "hex_reader.h"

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

}  // namespace hitaki
