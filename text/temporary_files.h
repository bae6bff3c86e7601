// The temporary files a process has made to replace files whole (CreateReplacement), kept by name
// so that a signal that ends the process can remove them first, and the signals held back where
// the process must not end half way.
#pragma once

#include <signal.h>

#include <string>
#include <vector>

namespace hitaki {

// The signals that end a run from outside and that the run tidies up after: SIGINT, SIGTERM and
// SIGHUP.
sigset_t EndingSignals();

// While an object lives, the ending signals wait on this thread: a signal sent then takes effect
// when the object goes (the two renames of a listing pair are made under one, so a pair is whole
// unless the process is killed outright).
class EndingSignalsHeldBack {
 public:
  EndingSignalsHeldBack();
  ~EndingSignalsHeldBack();
  EndingSignalsHeldBack(const EndingSignalsHeldBack&) = delete;
  EndingSignalsHeldBack& operator=(const EndingSignalsHeldBack&) = delete;

 private:
  sigset_t previous_;
};

// Keeps `path` as a temporary file of this process until ForgetTemporaryFile: an ending signal
// removes it. Made with the ending signals held back (CreateReplacement does), so no signal falls
// between the file's creation and its keeping. A process keeps at most 16 at once; a further one,
// or a path longer than PATH_MAX, is not kept.
void KeepTemporaryFile(const std::string& path);
// Drops `path` from the kept temporary files: it was renamed into place or removed.
void ForgetTemporaryFile(const std::string& path);

// Installs the handler of the ending signals: it removes the kept temporary files and ends the
// process by the same signal, with the status a signal gives (130 for SIGINT in a shell). A signal
// that the process was started with ignored (nohup, a background job) stays ignored. SIGXFSZ is
// ignored, so that a write past the file size limit (ulimit -f) fails as a write error instead of
// ending the process with its temporary files. For a program's main(), before any file is written.
void RemoveTemporaryFilesOnEndingSignals();

// Removes the temporary files that a run which ended without tidying up (killed outright, or a
// power cut) left beside each of `paths`, reading each folder once: the names CreateReplacement
// makes for a path ("NAME.tmp" and six letters or digits), regular files of this process's user, unchanged for `minAgeSeconds` and
// held open by no process (a live run holds a lock on its own). Any other file is left alone.
// Gives how many were removed.
int RemoveStaleTemporaryFiles(const std::vector<std::string>& paths, int minAgeSeconds);

// A temporary file (a listing's, the register file's) unchanged this long belongs to a process that
// ended without removing it.
inline constexpr int kStaleTemporaryFileSeconds = 5 * 60;

}  // namespace hitaki
