/*
 * Gives each Message its text in the user's language and fills in its placeholders. The messages
 * sit in a constexpr table whose position matches the enum's value, so Tr finds a pair by index
 * without a search. A compile-time check ties the table's order to the enum. Tr then picks the
 * Japanese or English text and copies it, putting an argument in place of each {n} it has. The
 * overload without a language reads the environment's language first.
 */
#include "messages.h"

#include <array>

namespace hitaki {

namespace {

// The id is read only by InOrder; Tr finds a pair by its position in kMessages, not by this field.
struct MessagePair {
  Message id;
  std::string_view japanese;
  std::string_view english;
};

// In the order of Message, which the check below holds it to.
constexpr std::array kMessages = {
    MessagePair{Message::RecordMarkTitle, "ﾚｺｰﾄﾞ検出失敗", "Record mark not found"},
    MessagePair{Message::RecordMarkText, "レコード･マークが検出できませんでした",
                "A line does not begin with the record mark"},
    MessagePair{Message::FileTypeTitle, "ファイル･タイプの確認作業失敗！", "File type check failed!"},
    MessagePair{Message::FileTypeText, "ファイル･タイプの設定が間違っています", "The chosen file type is wrong"},
    MessagePair{Message::ChecksumTitle, "チェックサムによる確認作業失敗！", "Checksum check failed!"},
    MessagePair{Message::ChecksumText, "データ又はチェック・サムが間違っています",
                "The data or the checksum is wrong"},
    MessagePair{Message::AddressTitle, "アドレス確認作業失敗！", "Address check failed!"},
    MessagePair{Message::AddressText, "HEXファイルのアドレスがデバイスのメモリの範囲を超えています",
                "An address of the HEX file lies beyond the device's memory"},
    MessagePair{Message::RegisterFailureTitle, "レジスタ設定エラー", "Register settings error"},
    MessagePair{Message::RegisterFailureText, "INCLUDEファイルから指定されたデバイスのレジスタ設定が見つかりません",
                "The register settings of the chosen device are not in the register file"},
    MessagePair{Message::ConfigQuestionTitle, "HEXファイルからｺﾝﾌｨｷﾞｭﾚｰｼｮﾝの設定を検出しました",
                "The HEX file holds a configuration word"},
    MessagePair{Message::ConfigQuestionText, "ユーザー設定を優先させますか",
                "Should the window's options take its place?"},
    MessagePair{Message::FileErrorTitle, "ファイル･エラー", "File error"},
    MessagePair{Message::ImportTitle, "レジスタ設定のインポート", "Import of register settings"},
    MessagePair{Message::ViewerErrorTitle, "ビューア起動失敗", "Viewer not started"},
    MessagePair{Message::InputUnreadable, "入力ファイルを読み込めませんでした", "The input file could not be read"},
    MessagePair{Message::RegisterFileUnreadable, "レジスタ設定ファイルを読み込めませんでした",
                "The register file could not be read"},
    MessagePair{Message::ListingNotCreated, "出力ファイルを作成できませんでした",
                "The listing file could not be created"},
    MessagePair{Message::ListingNotWritten, "出力ファイルに書き込めませんでした",
                "The listing file could not be written"},
    MessagePair{Message::HeaderUnreadable, "インクルード･ファイルを読み込めませんでした",
                "The include file could not be read"},
    MessagePair{Message::RegisterFileNotWritten, "レジスタ設定ファイルに書き込めませんでした",
                "The register file could not be written"},
    MessagePair{Message::SettingsNotSaved, "設定ファイルを保存できませんでした",
                "The settings file could not be saved"},
    MessagePair{Message::NoProgramFolder,
                "設定用のフォルダを用意できませんでした。内蔵のレジスタ設定で続けます（設定は保存されません）",
                "The settings folder could not be made ready. The built-in register names are used (the "
                "settings are not saved)"},
    MessagePair{Message::NoViewer, "ビューアを起動できませんでした。逆アセンブル結果は次のファイルにあります",
                "No viewer could be started. The listing is in this file"},
    MessagePair{Message::NoFolderForImport,
                "設定用のフォルダがないため、次のインクルード･ファイルのレジスタ設定を追加できません",
                "There is no settings folder, so the registers of this include file cannot be added"},
    MessagePair{Message::ReasonInBrackets, "（{0}）", "({0})"},
    MessagePair{Message::FitEnhancedConfig,
                "8007H～800BH（拡張ミッドレンジ･コアのｺﾝﾌｨｷﾞｭﾚｰｼｮﾝ･ﾜｰﾄﾞの位置）に{0}ワードありますが、{1}は拡張ミッドレンジの"
                "デバイスではありません。イメージのデバイスを選んでください",
                "{0} words at 8007H-800BH, where the enhanced core keeps its configuration words, but {1} is no "
                "enhanced device: choose the image's device"},
    MessagePair{Message::FitMidRangeConfig,
                "2007H（ミッドレンジ･コアのｺﾝﾌｨｷﾞｭﾚｰｼｮﾝ･ﾜｰﾄﾞの位置）にワードがありますが、{0}は拡張ミッドレンジのデバイスです"
                "（ｺﾝﾌｨｷﾞｭﾚｰｼｮﾝ･ﾜｰﾄﾞは8007H）。イメージのデバイスを選んでください",
                "a word at 2007H, where the mid-range core keeps its configuration word, but {0} is an enhanced "
                "device (configuration words at 8007H): choose the image's device"},
    MessagePair{Message::FitBaselineConfig,
                "0FFFHのワードは12ビット･コアのｺﾝﾌｨｷﾞｭﾚｰｼｮﾝ･ﾜｰﾄﾞのようですが、{0}は14ビット･コアのデバイスです。"
                "イメージのデバイスを選んでください",
                "the word at 0FFFH looks like a 12-bit part's configuration word, but {0} has the 14-bit core: "
                "choose the image's device"},
    MessagePair{Message::FitBeyondMemory,
                "{1}からの{0}ワードは{2}のメモリの範囲（プログラムは{3}まで）の外にあります",
                "{0} words from {1} on lie outside the memory of {2} (program up to {3})"},
    MessagePair{Message::DeviceFromOption, "デバイス：{0}（--deviceの指定）", "device {0} (from --device)"},
    MessagePair{Message::DeviceFromSettings, "デバイス：{0}（設定ファイル{1}の前回のデバイス）",
                "device {0} (the last run's, from the settings file {1})"},
    MessagePair{Message::DeviceFromDefault, "デバイス：{0}（既定）", "device {0} (the default)"},
    MessagePair{Message::DeviceFromBox, "デバイス：{0}（デバイス･ボックス）", "device {0} (from the device box)"},
    MessagePair{Message::WarningPrefix, "警告：", "warning: "},
    MessagePair{Message::LayoutHint, "ファイルは{0}のようです。そのファイル･タイプを選んでください",
                "the file looks like {0}: choose that layout"},
    MessagePair{Message::FailureAtLine, "ファイル：{0}（{1}行目）", "file {0}, line {1}"},
    MessagePair{Message::DeviceTakenAs, "{0}を既知のデバイス{1}とみなしました", "took {0} as the known device {1}"},
};

// Each entry's id must equal its index, and the table must be exactly as long as Message::Count.
// So a missing, doubled or swapped row stops the build: a new enum value added before
// ReasonInBrackets without a row shifts every later row by one, and the first shifted row no
// longer matches its index.
constexpr bool InOrder() {
  for (std::size_t i = 0; i < kMessages.size(); ++i) {
    if (static_cast<std::size_t>(kMessages[i].id) != i) return false;
  }
  return kMessages.size() == static_cast<std::size_t>(Message::Count);
}
static_assert(InOrder(), "kMessages holds every Message once, in the order of the enum");

}  // namespace

std::string Tr(UserLanguage language, Message id, std::initializer_list<std::string_view> args) {
  // `id` must be below Message::Count, since the table has no row for Count itself.
  const MessagePair& pair = kMessages[static_cast<std::size_t>(id)];
  const std::string_view text = language == UserLanguage::Japanese ? pair.japanese : pair.english;
  std::string out;
  // Only a starting size: an argument can make the result longer or shorter than its placeholder.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // n is the digit when the three characters from i read "{d}", and 10 otherwise, which means no
    // placeholder here. A character below '0' between the braces wraps to a huge size_t, and one
    // above '9' gives a large value; either way the text is copied as it stands unless the
    // argument list is that long.
    const std::size_t n = i + 2 < text.size() && text[i] == '{' && text[i + 2] == '}' ? text[i + 1] - '0' : 10;
    // Example: with "({0})" and one argument "disk full", i=1 finds "{0}", n=0 is below 1 and the
    // argument goes in; the result is "(disk full)". With the same argument, "{1}" gives n=1,
    // which is not below 1, so "{1}" stays in the text.
    if (n < args.size()) {
      out += args.begin()[n];
      // Steps past the digit; the loop's own ++i then steps past the closing brace, so the next
      // pass starts on the character after "}".
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// CurrentLanguage reads the environment at each call, so a changed LANG or LANGUAGE takes effect
// from the next message on.
std::string Tr(Message id, std::initializer_list<std::string_view> args) { return Tr(CurrentLanguage(), id, args); }

}  // namespace hitaki
