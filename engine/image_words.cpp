/*
 * Builds the English notice from a RewrittenWords tally: the count, then the first rewritten
 * word's address, earlier and later values as four hex digits each, each followed by "H".
 */
#include "image_words.h"

#include "hex_text.h"

namespace hitaki {

std::string EnglishRewrittenWords(const RewrittenWords& rewritten) {
  // One differing word drops "the first" and takes singular wording; with 2 the text reads "2
  // words ... (the first at".
  const bool one = rewritten.differing == 1;
  std::string text = "the image writes " + std::to_string(rewritten.differing) + (one ? " word" : " words") +
                     " again with another value (" + (one ? "at " : "the first at ");
  AppendHexDigits(text, rewritten.firstAddress, 4);
  text += "H: ";
  AppendHexDigits(text, rewritten.firstEarlier, 4);
  text += "H, then ";
  AppendHexDigits(text, rewritten.firstLater, 4);
  text += one ? "H); the listing keeps the later one, as a programmer does"
              : "H); the listing keeps the later ones, as a programmer does";
  return text;
}

}  // namespace hitaki
