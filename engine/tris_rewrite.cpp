#include "tris_rewrite.h"

#include "instruction_table.h"

namespace hitaki {

void AppendTrisRewrite(std::string& out, std::uint16_t bits) {
  out += "MOVWF                    TRIS";
  out += PortLetter(FieldOf(bits, 0, 3));
}

void AppendTrisAsItStands(std::string& out, std::uint16_t bits) {
  // The rewrite's "MOVWF TRISB" would read as another word (0086H) beside the DW of this one.
  const unsigned port = FieldOf(bits, 0, 5);
  if (!PortLetter(port).empty()) {
    out += "TRIS                     PORT";
    out += PortLetter(port);
  } else {
    AppendHex(out, "TRIS                     0", port, 2, "H");
  }
}

}  // namespace hitaki
