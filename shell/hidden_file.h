// The hidden attribute of a file, kept as file managers read it: the file's name listed in its
// folder's ".hidden" file.
#pragma once

#include <string>

namespace hitaki {

// Lists `name` in (or takes it out of) `folder`'s ".hidden" file. False with the reason in `error`.
bool SetHidden(const std::string& folder, const std::string& name, bool hidden, std::string& error);
// True when `name` is listed in `folder`'s ".hidden" file.
bool IsHidden(const std::string& folder, const std::string& name);

}  // namespace hitaki
