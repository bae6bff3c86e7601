// The program's messages in both of its languages: one table of pairs, the Japanese text and the
// English one of the same meaning. The Japanese texts are the program's original words, kept byte
// for byte; the English ones are ours. The listing files' own texts are not messages: they stay
// the same in every language.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "language.h"

namespace hitaki {

// One message of the table. A text may hold {0} to {9}, filled from the arguments of Tr.
enum class Message : std::uint8_t {
  // A run's failures: the title and the text of each box.
  RecordMarkTitle,
  RecordMarkText,
  FileTypeTitle,
  FileTypeText,
  ChecksumTitle,
  ChecksumText,
  AddressTitle,
  AddressText,
  RegisterFailureTitle,
  RegisterFailureText,
  // The configuration-word question.
  ConfigQuestionTitle,
  ConfigQuestionText,
  // The desktop program's boxes about files.
  FileErrorTitle,
  ImportTitle,
  ViewerErrorTitle,
  InputUnreadable,
  RegisterFileUnreadable,
  ListingNotCreated,
  ListingNotWritten,
  HeaderUnreadable,
  RegisterFileNotWritten,
  SettingsNotSaved,
  NoProgramFolder,
  NoViewer,
  NoFolderForImport,
  ReasonInBrackets,  // {0}: a file error's reason under the file's path
  Count
};

// The text of `id` in `language`, each {n} replaced by args[n] (a {n} without an argument stays).
std::string Tr(UserLanguage language, Message id, std::initializer_list<std::string_view> args = {});

// The same in the language of the environment (CurrentLanguage).
std::string Tr(Message id, std::initializer_list<std::string_view> args = {});

}  // namespace hitaki
