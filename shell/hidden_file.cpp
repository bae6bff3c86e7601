/*
 * Keeps a folder's ".hidden" list of names, one per line: HiddenNames reads it, IsHidden searches
 * it, and SetHidden rewrites it only when the name's presence has to change. `folder` is joined to
 * ".hidden" as it stands, so it must end in "/".
 */
#include "hidden_file.h"

#include <vector>

#include "file_io.h"

namespace hitaki {

namespace {

std::vector<std::string> HiddenNames(const std::string& folder) {
  std::string bytes;
  FileReason error;
  std::vector<std::string> names;
  // A missing or unreadable list reads as no names.
  if (!ReadFileBytes(folder + ".hidden", bytes, error)) return names;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string name = bytes.substr(start, end - start);
    // A CR LF line end loses its CR, and empty lines are dropped.
    if (!name.empty() && name.back() == '\r') name.pop_back();
    if (!name.empty()) names.push_back(name);
    start = end + 1;
  }
  return names;
}

}  // namespace

bool IsHidden(const std::string& folder, const std::string& name) {
  for (const std::string& listed : HiddenNames(folder)) {
    if (listed == name) return true;
  }
  return false;
}

bool SetHidden(const std::string& folder, const std::string& name, bool hidden, std::string& error) {
  const std::vector<std::string> names = HiddenNames(folder);
  std::vector<std::string> kept;
  bool listed = false;
  for (const std::string& n : names) {
    if (n == name) {
      listed = true;
    } else {
      kept.push_back(n);
    }
  }
  // Already in the wanted state: nothing is written. Otherwise every copy of `name` has been left
  // out of `kept`, so "a\nb\nb\n" with b unhidden becomes "a\n".
  if (listed == hidden) return true;
  if (hidden) kept.push_back(name);
  std::string bytes;
  for (const std::string& n : kept) bytes += n + "\n";
  return WriteFileAtomically(folder + ".hidden", bytes, error);
}

}  // namespace hitaki
