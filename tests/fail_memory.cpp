// Preloaded into a process, makes every anonymous mapping of 1 MB or more fail as a system out of
// memory does (ENOMEM): the large buffers of a run cannot be had, and their allocation throws
// std::bad_alloc.
#include <dlfcn.h>
#include <sys/mman.h>

#include <cerrno>
#include <cstddef>

extern "C" void* mmap(void* address, std::size_t length, int protection, int flags, int fd, off_t offset) {
  using Mmap = void* (*)(void*, std::size_t, int, int, int, off_t);
  static const auto real = reinterpret_cast<Mmap>(dlsym(RTLD_NEXT, "mmap"));
  if ((flags & MAP_ANONYMOUS) != 0 && length >= (std::size_t{1} << 20)) {
    errno = ENOMEM;
    return MAP_FAILED;
  }
  return real(address, length, protection, flags, fd, offset);
}
