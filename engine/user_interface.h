// The one seam between a run and the person who started it.
#pragma once

#include <cstddef>
#include <string>

namespace hitaki {

struct ListingCheck;
struct RewrittenWords;

class UserInterface {
 public:
  virtual ~UserInterface() = default;

  // A failure that the run reports itself: the beep, then a modal box with the title, the text and
  // an OK button. Returns when the box is closed.
  virtual void ReportFailure(const std::string& title, const std::string& text) = 0;

  // The same for a failure found in the input's line `line` (from 1). The box is the same; a
  // terminal names the line.
  virtual void ReportFailureAtLine(std::size_t line, const std::string& title, const std::string& text) {
    (void)line;
    ReportFailure(title, text);
  }

  // The configuration-word question: the beep, then a modal box with Yes and No and the question
  // icon. True for Yes.
  virtual bool AskYesNo(const std::string& title, const std::string& text) = 0;

  // A completed run's check of its own listing (listing_check.h): whether the listing gives back
  // every word of the image, and why the words it does not give back differ. A notice, never a
  // box: a terminal writes it to stderr, the window shows it under the listing.
  virtual void ReportListingCheck(const ListingCheck& check) { (void)check; }

  // The image wrote words again with other values, which replaced the earlier ones
  // (image_words.h): said once per run, as a notice, never a box.
  virtual void ReportRewrittenWords(const RewrittenWords& rewritten) { (void)rewritten; }
};

}  // namespace hitaki
