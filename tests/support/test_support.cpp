#include "test_support.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "text_codec.h"

namespace hitaki::test {

ScratchFolder::ScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "hitaki-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a scratch folder");
  path_ = pattern + "/";
}

ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::string ScratchFolder::Write(const std::string& name, const std::string& bytes) const {
  const std::string p = path_ + name;
  std::ofstream out(p, std::ios::binary);
  out << bytes;
  return p;
}

std::string ScratchFolder::Read(const std::string& name) const {
  std::ifstream in(path_ + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool ScratchFolder::Exists(const std::string& name) const {
  return std::filesystem::exists(path_ + name);
}

std::string FromCp932(const std::string& bytes) { return Utf16ToUtf8(DecodeCp932(bytes)); }

std::string Cp932Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += EncodeCp932(line) + "\r\n";
  return out;
}

std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

}  // namespace hitaki::test
