// Preloaded into a process, makes every fclose report an input/output error once the stream is
// closed: a disk that fails as the last bytes of a file reach it.
#include <dlfcn.h>

#include <cerrno>
#include <cstdio>

extern "C" int fclose(FILE* stream) {
  using Fclose = int (*)(FILE*);
  static const auto real = reinterpret_cast<Fclose>(dlsym(RTLD_NEXT, "fclose"));
  real(stream);
  errno = EIO;
  return EOF;
}
