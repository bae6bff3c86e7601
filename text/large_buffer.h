// Memory for the large buffers of a run: the input's bytes, the stored body, the kept texts, the
// output buffers.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

namespace hitaki {

// A buffer of `size` bytes whose contents start undefined. A buffer of kLargePagesFrom bytes or
// more is mapped on its own, aligned to 2 MB and marked for the system's large pages where it has
// them (transparent huge pages on request), so that one page fault brings in 2 MB; a smaller one
// comes from the heap. Without large pages the mapping works as any other memory. (What a fault
// costs: docs/performance.md, "Costs behind the code".)
class LargeBuffer {
 public:
  static constexpr std::size_t kLargePagesFrom = std::size_t{256} << 10;

  LargeBuffer() = default;
  explicit LargeBuffer(std::size_t size);
  ~LargeBuffer();
  LargeBuffer(LargeBuffer&& other) noexcept;
  LargeBuffer& operator=(LargeBuffer&& other) noexcept;
  LargeBuffer(const LargeBuffer&) = delete;
  LargeBuffer& operator=(const LargeBuffer&) = delete;

  char* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  void Release();

  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t mapped_ = 0;  // length of the mapping at data_; 0 for heap memory
};

// A growing array of trivially copyable values in a LargeBuffer: reserve what the input suggests,
// and the array grows (to twice its room, copied) only when that was too little.
template <typename T>
class LargeVector {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  void reserve(std::size_t n) {
    if (n <= capacity_) return;
    LargeBuffer larger(n * sizeof(T));
    if (size_) std::memcpy(larger.data(), buffer_.data(), size_ * sizeof(T));
    buffer_ = std::move(larger);
    capacity_ = n;
  }
  void push_back(const T& value) {
    if (size_ == capacity_) reserve(capacity_ ? 2 * capacity_ : 64);
    std::memcpy(buffer_.data() + size_ * sizeof(T), &value, sizeof(T));
    ++size_;
  }
  std::size_t size() const { return size_; }
  const T* begin() const { return reinterpret_cast<const T*>(buffer_.data()); }
  const T* end() const { return begin() + size_; }
  const T& operator[](std::size_t i) const { return begin()[i]; }
  T* begin() { return reinterpret_cast<T*>(buffer_.data()); }
  T* end() { return begin() + size_; }

 private:
  LargeBuffer buffer_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace hitaki
