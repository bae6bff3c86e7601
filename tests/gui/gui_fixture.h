// Shared pieces of the desktop program's tests: temporary folders, HEX records and the listing.
#pragma once

#include <QByteArray>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hex_records.h"
#include "text_codec.h"

// Failure messages that show the texts compared.
namespace QTest {
template <>
inline char* toString<std::string>(const std::string& text) {
  return QTest::toString(QString::fromStdString(text));
}
template <>
inline char* toString<std::vector<std::string>>(const std::vector<std::string>& texts) {
  QStringList list;
  for (const std::string& t : texts) list << QString::fromStdString(t);
  return QTest::toString(list.join(QStringLiteral(" | ")));
}
}  // namespace QTest

namespace hitaki::test {

// A temporary folder, removed with the object; paths end in "/".
class Folder {
 public:
  std::string path() const { return dir_.path().toStdString() + "/"; }
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(path() + name, std::ios::binary);
    out << bytes;
    return path() + name;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(path() + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool Exists(const std::string& name) const { return std::ifstream(path() + name).good(); }
  // The listing file `name` as UTF-8.
  std::string Listing(const std::string& name) const { return Utf16ToUtf8(DecodeCp932(Read(name))); }

 private:
  QTemporaryDir dir_;
};

// One INHX8M data record of `words` from word address `address`, CR LF ended. `spoilChecksum`
// makes its checksum wrong.
inline std::string Record(unsigned address, const std::vector<unsigned>& words, bool spoilChecksum = false) {
  return test::Inhx8mRecord(address, words, spoilChecksum) + "\r\n";
}

inline const std::string kEndRecord = ":00000001FF\r\n";

}  // namespace hitaki::test
