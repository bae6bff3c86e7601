// The body of the listing: a line in each file for every stored word, with the ORG and bank lines
// between them.
#pragma once

#include <cstddef>

#include "body_texts.h"
#include "decoder.h"
#include "large_buffer.h"
#include "listing.h"
#include "listing_entry.h"

namespace hitaki {

// From this many words on, the body keeps its texts. With a core to spare the body is then
// written by two threads, each writing both files: the first the lines up to kFirstPart of the
// body, the second the rest. The second first counts the bytes of the first one's lines (which is
// quicker than writing them), and so knows where its own part of each file begins; it writes
// there while the first writes on from the header, and the writes into the files, the kernel's
// part, run side by side. Both read the same kept texts, so the bytes are those of one pass.
// Half the body each measured best (against 0.54, 0.58 and 0.65): the count is quick, and the
// first thread also starts the write-back of the file's beginning.
inline constexpr std::size_t kLongBody = 16384;

// Room for the texts of a long body. The room is address space: only the pages written are
// touched, for the largest image's random words about 1.1 MB.
inline constexpr std::size_t kTextRoom = std::size_t{3} << 20;

// Writes the body lines of `entries` to both files of `listing`; with `twoThreads` a long body
// is written by two threads.
void WriteBody(Listing& listing, const LargeVector<ListingEntry>& entries, const RunLocals& locals,
               const BodyTexts& texts, bool exactWords, bool twoThreads);

}  // namespace hitaki
