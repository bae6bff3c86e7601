// The listing's check of itself, on listings changed by hand: a listing whose words are not the
// image's, and no designed rewrite explains it, is named as a fault of ours at the right address.
// (The gpasm round trips hold the check to gpasm's own words on every program of tests/roundtrip.)
#include "listing_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "register_table.h"
#include "text_codec.h"

namespace hitaki {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

RegisterTables F84Registers() {
  RegisterTables tables;
  const TextLines file = SplitLines(DecodeCp932(DefaultRegisterFileBytes()));
  EXPECT_TRUE(LoadRegisterTable(file, "PIC16F84", tables));
  return tables;
}

// A body line as the listing writes it: a label or 7 spaces, 18 spaces, the mnemonic in its field.
std::string Line(const std::string& label, const std::string& mnemonic, const std::string& operand = "") {
  std::string line = label.empty() ? std::string(25, ' ') : label + std::string(25 - label.size(), ' ');
  if (operand.empty()) return line + mnemonic + "\r\n";
  return line + mnemonic + std::string(25 - mnemonic.size(), ' ') + operand + "\r\n";
}

// A PIC16F84 listing of six words and the configuration word, and its image.
std::vector<std::string> GoodListing() {
  return {"                            __CONFIG                  _CP_OFF & _WDT_OFF & _PWRTE_ON & _XT_OSC\r\n",
          "A0C                      EQU                      0CH\r\n",
          "\r\n",
          Line("", "ORG", "0000H"),
          Line("", "GOTO", "LBL0003"),
          Line("", "MOVLW", "0A5H"),
          Line("", "MOVWF", "A0C"),
          Line("LBL0003", "BSF", "STATUS,5"),
          Line("", "CLRF", "TRISB"),
          Line("", "DECFSZ", "A0C,F"),
          Line("", "ORG", "2100H"),
          Line("", "DE", "012H"),
          Line("", "END")};
}

ImageWords GoodImage() {
  ImageWords image;
  const std::uint16_t words[] = {0x2803, 0x30A5, 0x008C, 0x1683, 0x0186, 0x0B8C};
  for (std::uint16_t a = 0; a < 6; ++a) image.Put(a, words[a]);
  image.Put(0x2007, 0x3FF1);
  image.Put(0x2100, 0x0012);
  return image;
}

ListingCheck Check(const std::vector<std::string>& lines, const ImageWords& image) {
  static const RegisterTables registers = F84Registers();
  std::string text;
  for (const std::string& line : lines) text += line;
  CheckContext context;
  context.core = Core::MidRange;
  context.deviceName = "PIC16F84";
  context.registers = &registers;
  return CheckListing(text, image, context);
}

TEST(ListingCheck, TheListingAsWrittenGivesBackEveryWord) {
  const ListingCheck check = Check(GoodListing(), GoodImage());
  EXPECT_TRUE(check.AllGivenBack());
  EXPECT_THAT(EnglishListingCheck(check), ElementsAre("the listing gives back all 8 words"));
}

// Each case changes one line of the good listing (or adds one); the check names what follows.
struct Fault {
  const char* name;
  std::size_t line;         // the line of GoodListing changed
  std::string replacement;  // its new text; empty: the line is removed
  CheckReason reason;
  std::uint16_t first;  // the first address the group names
  std::size_t words;
};

class ListingFaults : public ::testing::TestWithParam<Fault> {};

TEST_P(ListingFaults, AreNamedWhereTheyAre) {
  const Fault& f = GetParam();
  std::vector<std::string> lines = GoodListing();
  if (f.replacement.empty()) {
    lines.erase(lines.begin() + static_cast<long>(f.line));
  } else {
    lines[f.line] = f.replacement;
  }
  const ListingCheck check = Check(lines, GoodImage());
  ASSERT_FALSE(check.AllGivenBack());
  bool found = false;
  for (const CheckGroup& g : check.groups) {
    if (g.reason != f.reason) continue;
    found = true;
    EXPECT_EQ(g.words, f.words);
    if (f.reason != CheckReason::UnreadableLine) {
      ASSERT_FALSE(g.places.empty());
      EXPECT_EQ(g.places[0].first, f.first);
    }
  }
  EXPECT_TRUE(found) << ::testing::PrintToString(EnglishListingCheck(check));
  const std::vector<std::string> english = EnglishListingCheck(check);
  EXPECT_THAT(english[0], HasSubstr("the listing gives back"));
  if (IsFault(f.reason)) {
    bool named = false;
    for (const std::string& line : english) named = named || line.find("a fault of ours") != std::string::npos;
    EXPECT_TRUE(named);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ListingFaults,
    ::testing::Values(
        Fault{"OtherLiteral", 5, Line("", "MOVLW", "0A6H"), CheckReason::Differs, 0x0001, 1},
        Fault{"OtherDestination", 9, Line("", "DECFSZ", "A0C,W"), CheckReason::Differs, 0x0005, 1},
        Fault{"OtherRegister", 8, Line("", "CLRF", "PORTA"), CheckReason::Differs, 0x0004, 1},
        // A register's EQU line names another address: both words that name it change.
        Fault{"EquElsewhere", 1, "A0C                      EQU                      0DH\r\n", CheckReason::Differs,
              0x0002, 2},
        Fault{"LineLeftOut", 9, "", CheckReason::Missing, 0x0005, 1},
        Fault{"WordTooMany", 9, Line("", "DECFSZ", "A0C,F") + Line("", "NOP"), CheckReason::Extra, 0x0006, 1},
        Fault{"UnknownName", 6, Line("", "MOVWF", "NOSUCH"), CheckReason::UnreadableLine, 0, 1},
        Fault{"UnknownLabel", 4, Line("", "GOTO", "LBL0004"), CheckReason::UnreadableLine, 0, 1},
        Fault{"ConfigOtherSymbol",
              0, "                            __CONFIG                  _CP_OFF & _WDT_ON & _PWRTE_ON & _XT_OSC\r\n",
              CheckReason::Differs, 0x2007, 1},
        Fault{"OrgTwice", 10, Line("", "ORG", "0005H"), CheckReason::WrittenTwice, 0x0005, 1},
        // A TRIS rewrite's bank lines push the rest of its block on.
        Fault{"BankLines", 8, Line("", "BSF", "STATUS,RP0") + Line("", "CLRF", "TRISB") + Line("", "BCF", "STATUS,RP0"),
              CheckReason::TrisRewrite, 0x0004, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// The designed rewrites are explained by name, never as a fault: bits the instruction ignores, and
// the first 0001 word as an empty line.
TEST(ListingCheck, DesignedRewritesAreExplained) {
  std::vector<std::string> lines = GoodListing();
  ImageWords image = GoodImage();
  image.Put(0x0001, 0x33A5);  // MOVLW with bits 9 and 8 set
  image.Put(0x0006, 0x0001);
  lines.insert(lines.begin() + 10, Line("", ""));
  const ListingCheck check = Check(lines, image);
  ASSERT_EQ(check.groups.size(), 2u);
  EXPECT_EQ(check.groups[0].reason, CheckReason::IgnoredBits);
  EXPECT_EQ(check.groups[1].reason, CheckReason::FirstOne);
  EXPECT_THAT(EnglishListingCheck(check),
              ElementsAre("the listing gives back 7 of 9 words:",
                          "  1 word at 0001H: 33A5 written as MOVLW 0A5H; --exact-words keeps it",
                          "  1 word at 0006H: the first 0001 word, written as an empty line; --exact-words keeps it"));
}

// A long listing repeats its texts, and the check reads a text once: a repeated text gives its
// word again at its own address and under its own label, and a name defined anew between two of
// them is read anew.
TEST(ListingCheck, RepeatedTextsGiveTheirWordWhereTheyStand) {
  const std::vector<std::string> repeated = {
      Line("", "ORG", "0000H"),         Line("", "MOVWF", "A0C"),   Line("LBL0001", "MOVWF", "A0C"),
      Line("", "GOTO", "LBL0001"),      Line("", "GOTO", "LBL0001"), Line("", "END")};
  ImageWords image;
  const std::uint16_t words[] = {0x008C, 0x008C, 0x2801, 0x2801};
  for (std::uint16_t a = 0; a < 4; ++a) image.Put(a, words[a]);
  EXPECT_TRUE(Check(repeated, image).AllGivenBack());

  std::vector<std::string> renamed = repeated;
  renamed.insert(renamed.begin() + 2, "A0C                      EQU                      0DH\r\n");
  const ListingCheck check = Check(renamed, image);
  ASSERT_EQ(check.groups.size(), 1u) << ::testing::PrintToString(EnglishListingCheck(check));
  EXPECT_EQ(check.groups[0].reason, CheckReason::Differs);
  EXPECT_EQ(check.groups[0].places[0].first, 0x0001);
  EXPECT_EQ(check.groups[0].listedWord, 0x008D);
}

}  // namespace
}  // namespace hitaki
