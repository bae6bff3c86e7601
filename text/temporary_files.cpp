#include "temporary_files.h"


#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string_view>
#include <utility>

namespace hitaki {
namespace {

// A slot of a kept name. The handler reads `used` and, where it is set, `path`: the path is
// written before `used` is set and `used` cleared before the slot is written again.
struct Slot {
  std::atomic<bool> used{false};
  char path[PATH_MAX];
};
std::array<Slot, 16> slots;
std::mutex slotsMutex;

extern "C" void RemoveAndEnd(int signal) {
  for (Slot& slot : slots) {
    if (slot.used.load(std::memory_order_acquire)) ::unlink(slot.path);
  }
  // The signal is blocked while its handler runs: raised again with its default action, it ends
  // the process as soon as the handler returns.
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  ::sigemptyset(&standard.sa_mask);
  ::sigaction(signal, &standard, nullptr);
  ::raise(signal);
}

}  // namespace

sigset_t EndingSignals() {
  sigset_t set;
  ::sigemptyset(&set);
  ::sigaddset(&set, SIGINT);
  ::sigaddset(&set, SIGTERM);
  ::sigaddset(&set, SIGHUP);
  return set;
}

EndingSignalsHeldBack::EndingSignalsHeldBack() {
  const sigset_t ending = EndingSignals();
  ::pthread_sigmask(SIG_BLOCK, &ending, &previous_);
}

EndingSignalsHeldBack::~EndingSignalsHeldBack() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

void KeepTemporaryFile(const std::string& path) {
  if (path.size() >= PATH_MAX) return;
  const std::lock_guard<std::mutex> guard(slotsMutex);
  for (Slot& slot : slots) {
    if (slot.used.load(std::memory_order_relaxed)) continue;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    slot.used.store(true, std::memory_order_release);
    return;
  }
}

void ForgetTemporaryFile(const std::string& path) {
  const std::lock_guard<std::mutex> guard(slotsMutex);
  for (Slot& slot : slots) {
    if (slot.used.load(std::memory_order_relaxed) && path == slot.path) {
      slot.used.store(false, std::memory_order_release);
      return;
    }
  }
}

void RemoveTemporaryFilesOnEndingSignals() {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction handler {};
    handler.sa_handler = RemoveAndEnd;
    handler.sa_mask = EndingSignals();  // one handler at a time
    ::sigaction(signal, &handler, nullptr);
  }
  ::signal(SIGXFSZ, SIG_IGN);
}

namespace {

// The folder of `path` ("./" when it names none) and its last name.
std::pair<std::string, std::string> FolderAndName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// True when `name` is one that CreateReplacement makes for `base`: "BASE.tmp" and six letters or
// digits.
bool IsTemporaryNameOf(std::string_view name, const std::string& base) {
  const std::size_t stem = base.size() + 4;
  if (name.size() != stem + 6 || !name.starts_with(base) || name.substr(base.size(), 4) != ".tmp") return false;
  for (const char c : name.substr(stem)) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

}  // namespace

int RemoveStaleTemporaryFiles(const std::vector<std::string>& paths, int minAgeSeconds) {
  if (paths.empty()) return 0;
  // One reading of the folder serves every path in it; the listings of a run share one.
  const std::string folder = FolderAndName(paths.front()).first;
  std::vector<std::string> bases;
  std::vector<std::string> elsewhere;
  for (const std::string& path : paths) {
    auto [itsFolder, name] = FolderAndName(path);
    if (itsFolder == folder) {
      bases.push_back(std::move(name));
    } else {
      elsewhere.push_back(path);
    }
  }
  int removed = elsewhere.empty() ? 0 : RemoveStaleTemporaryFiles(elsewhere, minAgeSeconds);
  DIR* const dir = ::opendir(folder.c_str());
  if (!dir) return removed;
  const int dirFd = ::dirfd(dir);
  timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name(entry->d_name);
    const bool ours = std::any_of(bases.begin(), bases.end(),
                                  [&](const std::string& base) { return IsTemporaryNameOf(name, base); });
    struct stat st {};
    if (!ours || ::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::geteuid() || now.tv_sec - st.st_mtim.tv_sec < minAgeSeconds) {
      continue;
    }
    // A run that is still writing the file holds a lock on it: the file is that run's.
    const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlinkat(dirFd, entry->d_name, 0) == 0) ++removed;
    ::close(fd);
  }
  ::closedir(dir);
  return removed;
}

}  // namespace hitaki
