// A listing file written line by line, each line ended by CR LF, in the chosen encoding; with LF
// line ends every CR LF becomes LF once the file is complete. It is
// written under a temporary name in its folder and renamed into place when it is complete, so a
// reader or another run writing into the same folder sees a whole old file or a whole new one.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "large_buffer.h"
#include "run_state.h"

namespace hitaki {

namespace detail {

// Copies `n` bytes with a few overlapping moves of 16, 8 or 4 bytes, never past either end: the
// body's pieces are short, and a call into the library's copy costs more than the copy itself.
[[gnu::always_inline]] inline void CopyShort(char* to, const char* from, std::size_t n) {
  if (n >= 16) {
    for (std::size_t i = 0; i + 16 < n; i += 16) std::memcpy(to + i, from + i, 16);
    std::memcpy(to + n - 16, from + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else {
    for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
  }
}

}  // namespace detail

// The buffer that ListingFile and PlacedWriter write through: room is made by `Writer::Flush`,
// which hands the buffered bytes on.
template <typename Writer>
class WriteBuffer {
 public:
  // Room for `n` more bytes in the buffer, written out first where too little is left; null when
  // the buffer cannot hold `n` bytes at all. What the caller writes there counts once Advance
  // adds it, so a caller may write past what it keeps (a line's text copied in whole blocks).
  char* Room(std::size_t n) {
    if (n > capacity_ - size_) {
      static_cast<Writer*>(this)->Flush();
      if (n > capacity_) return nullptr;
    }
    return data_ + size_;
  }
  void Advance(std::size_t n) { size_ += n; }

 protected:
  char* data_ = nullptr;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
};

class ListingFile : public WriteBuffer<ListingFile> {
 public:
  explicit ListingFile(ListingEncoding encoding, LineEnds lineEnds = LineEnds::CrLf)
      : encoding_(encoding), lineEnds_(lineEnds) {}
  ~ListingFile() { Discard(); }
  ListingFile(const ListingFile&) = delete;
  ListingFile& operator=(const ListingFile&) = delete;

  // Starts the file that will replace `path`: a temporary file beside it. False, with the reason
  // in error(), when it cannot be created.
  bool Create(const std::string& path);

  // Appends one line (UTF-8, without its line end).
  void WriteLine(std::string_view utf8);

  // Appends bytes already in the file's encoding (see Encode), as they stand: the body is written
  // this way, its lines' pieces made and encoded once and then only copied. A line's CR LF is
  // part of what the caller appends.
  void Append(std::string_view encoded) {
    if (encoded.size() < capacity_ - size_) {
      std::memcpy(data_ + size_, encoded.data(), encoded.size());
      size_ += encoded.size();
    } else {
      AppendPastTheBuffer(encoded);
    }
  }

  // Append(head) and Append(tail): a body line, its fixed start and its text.
  [[gnu::always_inline]] void AppendLine(std::string_view head, std::string_view tail) {
    if (head.size() + tail.size() < capacity_ - size_) {
      detail::CopyShort(data_ + size_, head.data(), head.size());
      detail::CopyShort(data_ + size_ + head.size(), tail.data(), tail.size());
      size_ += head.size() + tail.size();
    } else {
      Append(head);
      Append(tail);
    }
  }

  // Appends `utf8` to `out` in the file's encoding. ASCII stays as it is in either encoding.
  void Encode(std::string& out, std::string_view utf8) const;

  // Writes what is buffered so far, then buffers in `buffer` (`size` bytes, which the caller keeps
  // until the file is finished) in place of the file's own buffer: a long listing's buffers share
  // one block of large pages with the body's texts.
  void UseBuffer(char* buffer, std::size_t size);

  // Writes what is buffered and closes the temporary file. False when a write or the close failed
  // at any point; the temporary file is then removed and `path` left as it was.
  bool Finish();

  // Renames the finished file over `path`. False, with the reason in error(), when it cannot be.
  bool Commit();

  // Writes what is buffered.
  void Flush();

  // Writes what is buffered, then reads the whole file as written so far into `out` (the run's
  // check of its own listing reads the very bytes it wrote). False when it cannot be read.
  bool ReadBack(LargeBuffer& out, std::size_t& size);

  // Finish, then Commit.
  bool Close() { return Finish() && Commit(); }

  // Writes what is buffered and starts the system writing the bytes written so far out, so that
  // the rename at the end finds fewer pages left to send.
  void StartWriteBack();

  // The bytes appended so far, written or buffered.
  std::size_t Position() const { return written_ + size_; }

  // Writes what is buffered and goes on at byte `position`: after bytes that another writer placed
  // into the file (PlacedWriter).
  void SeekTo(std::size_t position);

  // The open file, for a PlacedWriter; -1 when there is none.
  int Descriptor() const { return file_ ? ::fileno(file_) : -1; }

  // Records a failure that another writer of the file met; the first failure stays.
  void Fail(const std::string& reason) {
    if (ok()) error_ = reason;
  }

  // Removes the temporary file of a listing that is not to replace `path`.
  void Discard();

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  // The buffer goes to the file whenever it is full; its size weighs the number of writes against
  // the fresh pages a short listing touches (docs/performance.md, "Costs behind the code").
  static constexpr std::size_t kBufferSize = 1 << 17;

  void AppendPastTheBuffer(std::string_view encoded);
  void DropCarriageReturns();  // every CR LF of the written file becomes LF
  void DropBuffer();  // no buffer, so that every Append takes the slow way

  ListingEncoding encoding_;
  LineEnds lineEnds_;
  std::FILE* file_ = nullptr;
  std::unique_ptr<char[]> buffer_;  // the file's own buffer, made at the first Create
  // The buffer in use (data_, capacity_ and size_ of WriteBuffer) is none while no file is open,
  // so that every Append takes the slow way.
  std::size_t written_ = 0;  // bytes handed to the file before the buffered ones
  std::string encoded_;  // WriteLine's line in the file's encoding
  std::string error_;
  std::string path_;      // the file that the listing replaces
  std::string tempPath_;  // the temporary file, while there is one
};

// Writes a run of bytes into a ListingFile's file at a place of its own, beside the file's own
// writer: the second writer of a long body writes its part of the file where the first writer's
// part will end. Buffered like ListingFile, with the same ways of appending; failures go to the
// ListingFile when Finish is called.
class PlacedWriter : public WriteBuffer<PlacedWriter> {
 public:
  // Bytes go to `file`'s file from byte `position` on, through `buffer` (`size` bytes).
  PlacedWriter(ListingFile& file, std::size_t position, char* buffer, std::size_t size)
      : file_(file), fd_(file.Descriptor()), start_(position) {
    data_ = buffer;
    capacity_ = size;
  }

  void Append(std::string_view bytes) {
    for (;;) {
      const std::size_t n = std::min(bytes.size(), capacity_ - size_);
      std::memcpy(data_ + size_, bytes.data(), n);
      size_ += n;
      bytes.remove_prefix(n);
      if (bytes.empty()) return;
      Flush();
    }
  }
  void AppendLine(std::string_view head, std::string_view tail) {
    Append(head);
    Append(tail);
  }
  void WriteLine(std::string_view utf8) {
    encoded_.clear();
    file_.Encode(encoded_, utf8);
    encoded_ += "\r\n";
    Append(encoded_);
  }

  // Writes what is buffered; the first failure goes to the file. Gives the place after the bytes.
  std::size_t Finish();

  // Starts the system writing this writer's bytes out, once finished (ListingFile::StartWriteBack).
  void StartWriteBack() const;

 private:
  friend class WriteBuffer<PlacedWriter>;
  void Flush();

  ListingFile& file_;
  int fd_;
  std::size_t start_;
  std::size_t written_ = 0;
  std::string encoded_;
  std::string error_;
};

// Counts the bytes that appending would write, with the same ways of appending as ListingFile:
// the second writer of a long body counts the first writer's part to know where its own begins.
class ByteCounter {
 public:
  explicit ByteCounter(const ListingFile& encoder) : encoder_(encoder) {}
  // Room that is written over each time: only what Advance counts is kept.
  char* Room(std::size_t n) { return n <= sizeof scratch_ ? scratch_ : nullptr; }
  void Advance(std::size_t n) { bytes_ += n; }
  void Append(std::string_view bytes) { bytes_ += bytes.size(); }
  void AppendLine(std::string_view head, std::string_view tail) { bytes_ += head.size() + tail.size(); }
  void WriteLine(std::string_view utf8) {
    encoded_.clear();
    encoder_.Encode(encoded_, utf8);
    bytes_ += encoded_.size() + 2;
  }
  std::size_t bytes() const { return bytes_; }

 private:
  const ListingFile& encoder_;
  std::size_t bytes_ = 0;
  std::string encoded_;
  char scratch_[256];
};

}  // namespace hitaki
