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
  // An image that does not fit the run's device (device_fit.h).
  FitEnhancedConfig,  // {0} words, {1} the device
  FitMidRangeConfig,  // {0} the device
  FitBaselineConfig,  // {0} the device
  FitBeyondMemory,    // {0} words from {1} on, {2} the device, {3} its last program address
  // Where a run's device came from.
  DeviceFromOption,     // {0} the device
  DeviceFromSettings,   // {0} the device, {1} the settings file
  DeviceFromDefault,    // {0} the device
  DeviceFromBox,        // {0} the device
  WarningPrefix,        // before a warning
  LayoutHint,           // {0} the other HEX layout, where the failing line reads in it
  FailureAtLine,        // {0} the file, {1} its line: where a run's failure was found
  DeviceTakenAs,        // {0} as typed, {1} the known device
  Count
};

// The text of `id` in `language`, each {n} replaced by args[n] (a {n} without an argument stays).
std::string Tr(UserLanguage language, Message id, std::initializer_list<std::string_view> args = {});

// The same in the language of the environment (CurrentLanguage).
std::string Tr(Message id, std::initializer_list<std::string_view> args = {});

}  // namespace hitaki
