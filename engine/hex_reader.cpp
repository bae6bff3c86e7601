/*
 * Turns a failed walk's result into its message box title and text through Tr; Completed, which is
 * no failure, gets two empty strings.
 */
#include "hex_reader.h"

#include "messages.h"

namespace hitaki {

FailureText WalkFailureText(WalkResult result) {
  switch (result) {
    case WalkResult::RecordMark:
      return {Tr(Message::RecordMarkTitle), Tr(Message::RecordMarkText)};
    case WalkResult::FileType:
      return {Tr(Message::FileTypeTitle), Tr(Message::FileTypeText)};
    case WalkResult::Checksum:
      return {Tr(Message::ChecksumTitle), Tr(Message::ChecksumText)};
    case WalkResult::AddressRange:
      return {Tr(Message::AddressTitle), Tr(Message::AddressText)};
    case WalkResult::Completed:
      break;
  }
  return {"", ""};
}

}  // namespace hitaki
