/*
 * Checks the warnings DeviceFit gives when an image's word addresses don't suit the named device.
 * The Warnings helper adds every address to a fresh DeviceFit and then reads its warning list.
 * Each case compares that list with the expected message text.
 */
#include "device_fit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "test_support.h"

namespace hitaki {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A fresh DeviceFit per call keeps one case's addresses from affecting another's warnings.
std::vector<std::string> Warnings(const char* device, std::initializer_list<std::uint16_t> addresses) {
  DeviceFit fit(device);
  for (const std::uint16_t address : addresses) fit.Add(address);
  return fit.Warnings();
}

// Each core's own places are no warning; another core's configuration word and words where the
// device has no memory are.
TEST(DeviceFit, WarnsWhereTheImageDoesNotFitItsDevice) {
  // The expected messages below are English text, so they are compared while this locale is in
  // force.
  const test::ScopedLocale english(test::kEnglishLocale);
  EXPECT_THAT(Warnings("PIC16F628A", {0x0000, 0x1FFF, 0x2000, 0x2007, 0x2008, 0x2100}), IsEmpty());
  EXPECT_THAT(Warnings("PIC16F1827", {0x0000, 0x7FFF, 0x8000, 0x8007, 0x8008, 0xF000}), IsEmpty());
  EXPECT_THAT(Warnings("PIC10F200", {0x0000, 0x00FF, 0x0100, 0x0FFF}), IsEmpty());  // ID words at 0100
  EXPECT_THAT(Warnings("PIC16F877A", {0x0FFE, 0x0FFF}), IsEmpty());  // a full 14-bit program

  // 8007 and 8008 both fall in 8007H-800BH, so they give one warning counting 2 words.
  EXPECT_THAT(Warnings("PIC16F628A", {0x0000, 0x8007, 0x8008}),
              ElementsAre("2 words at 8007H-800BH, where the enhanced core keeps its configuration words, but "
                          "PIC16F628A is no enhanced device: choose the image's device"));
  EXPECT_THAT(Warnings("PIC16F1827", {0x0000, 0x2007}),
              ElementsAre("a word at 2007H, where the mid-range core keeps its configuration word, but PIC16F1827 "
                          "is an enhanced device (configuration words at 8007H): choose the image's device"));
  EXPECT_THAT(Warnings("PIC16F84", {0x0000, 0x0FFF}),
              ElementsAre("the word at 0FFFH looks like a 12-bit part's configuration word, but PIC16F84 has the "
                          "14-bit core: choose the image's device"));
  // 0200, 0300 and 2007 all lie past 00FF, so they make one warning of 3 words, named from the
  // lowest, 0200H.
  EXPECT_THAT(Warnings("PIC10F200", {0x0000, 0x0200, 0x0300, 0x2007}),
              ElementsAre("3 words from 0200H on lie outside the memory of PIC10F200 (program up to 00FFH)"));
  {
    // Only this block's expected text is in Japanese.
    const test::ScopedLocale japanese(test::kJapaneseLocale);
    EXPECT_THAT(Warnings("PIC16F1827", {0x2007}),
                ElementsAre("2007H（ミッドレンジ･コアのｺﾝﾌｨｷﾞｭﾚｰｼｮﾝ･ﾜｰﾄﾞの位置）にワードがありますが、PIC16F1827は"
                            "拡張ミッドレンジのデバイスです（ｺﾝﾌｨｷﾞｭﾚｰｼｮﾝ･ﾜｰﾄﾞは8007H）。イメージのデバイスを選んでください"));
  }
}

}  // namespace
}  // namespace hitaki
