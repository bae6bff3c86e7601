// The thin layer that touches the disk; everything above it works on text in memory.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "large_buffer.h"

namespace hitaki {

// Reads a whole file. False, with the reason in `error`, when it cannot be opened or read (a
// folder is refused as such).
bool ReadFileBytes(const std::string& path, std::string& bytes, std::string& error);

// Reads a whole file a piece at a time through one small buffer, handing each piece to `take` in
// order: a reader that keeps only part of a file never holds the whole of it (fresh memory costs
// a page fault every 4 KB). Fails as ReadFileBytes does, possibly after some pieces were taken.
bool ReadFilePieces(const std::string& path, const std::function<void(std::string_view)>& take, std::string& error);

// Reads a whole file into `buffer`, which it sizes to hold the contents and `spare(n)` bytes more,
// where n (at least the contents' length) is the room made for the contents: what a caller keeps
// after the contents may grow with them, so a small file gets a small buffer. `length` gets the
// number of bytes read. The bytes are read straight into the buffer, which is allocated once for a
// regular file. Fails as ReadFileBytes does.
using SpareBytes = std::size_t (*)(std::size_t contentRoom);
bool ReadFileBuffer(const std::string& path, LargeBuffer& buffer, std::size_t& length, SpareBytes spare,
                    std::string& error);

// Writes `bytes` to a temporary file beside `path`, then renames it over `path`, so a failed write
// never leaves a half file. The new file keeps the old one's permissions (and owner and group where
// the process may set them). False with the reason in `error`.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error);

// Creates an empty temporary file beside `path` (its name is `path`, ".tmp" and six characters)
// for writing, to be renamed over `path` when it is complete. It gets the permissions, owner and
// group of the file at `path` where the process may set them, else those of a new file under the
// umask. Gives the open descriptor and the name in `tempPath`, or -1 with errno set.
int CreateReplacement(const std::string& path, std::string& tempPath);

// "/" ends a folder; the folder of "a/b/c" is "a/b/", of "c" it is "".
std::string FolderOf(const std::string& path);

// A folder's path as the program keeps it: ending in "/" ("a/b" gives "a/b/"). An empty path, the
// current folder, stays empty.
std::string AsFolderPath(std::string path);

}  // namespace hitaki
