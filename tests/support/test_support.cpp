/*
 * Carries out the shared test helpers. Environment changes are undone by destructors. A scratch
 * folder is made with mkdtemp and removed with all its contents. The command runs in-process with
 * its stdout and stderr captured as strings. Filters and converters handle stderr and code page
 * 932 text. A forked child drops to uid and gid 65534 before running a body.
 */
#include "test_support.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "cli.h"
#include "text_codec.h"

namespace hitaki::test {

// Each variable is saved as present or absent before it is unset, so the destructor can tell a
// missing variable from an empty one; LANG is set only after all four are cleared.
ScopedLocale::ScopedLocale(const char* lang) {
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* old = std::getenv(name);
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    ::unsetenv(name);
  }
  ::setenv("LANG", lang, 1);
}

// A name that was absent is unset again, which removes the LANG this object set when there was
// none before.
ScopedLocale::~ScopedLocale() {
  for (const auto& [name, value] : saved_) {
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
}

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder(Place place) {
  std::error_code ec;
  // Memory is used only when /dev/shm is a writable directory; otherwise, and for TemporaryFolder,
  // the system temporary folder is the base.
  const bool inMemory =
      place == Place::Memory && fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0;
  const fs::path base = inMemory ? fs::path("/dev/shm") : fs::temp_directory_path();
  // mkdtemp replaces the six X's in place, so pattern names the created folder afterwards; the
  // trailing "/" lets file names be appended directly.
  std::string pattern = (base / "hitaki-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a scratch folder in " + base.string());
  path_ = pattern + "/";
}

ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  // Owner permissions are added back first, in case a test removed them and remove_all could not
  // enter the folder; errors go to ec, so the destructor does not throw.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

std::string ScratchFolder::Write(const std::string& name, std::string_view bytes) const {
  const std::string p = path_ + name;
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // The stream state after the write covers both a failed open and a failed write.
  if (!out) throw std::runtime_error("cannot write the scratch file " + p);
  return p;
}

std::string ScratchFolder::Read(const std::string& name) const {
  std::ifstream in(path_ + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool ScratchFolder::Exists(const std::string& name) const { return fs::exists(path_ + name); }

std::string ScratchFolder::Listing(const std::string& name) const { return FromCp932(Read(name)); }

CliResult RunCommand(const std::vector<std::string>& args, const std::string& programFolder) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = RunCli(args, programFolder, out, err);
  return {status, out.str(), err.str()};
}

// Takes stderr line by line, keeping each line's newline. The check header starts a block whose
// indented "hitaki-cli:   " lines are dropped too, and any other line ends it. For example,
// "…gives back X\nhitaki-cli:   a\nhitaki-cli: oops\n" keeps only the last line.
std::string WithoutRunNotices(const std::string& err) {
  std::string kept;
  bool inCheck = false;
  std::size_t at = 0;
  while (at < err.size()) {
    std::size_t end = err.find('\n', at);
    // A last line without a newline ends at the text's end.
    end = end == std::string::npos ? err.size() : end + 1;
    const std::string_view line(err.data() + at, end - at);
    if (line.starts_with("hitaki-cli: the listing gives back")) {
      inCheck = true;
    } else if (line.starts_with("hitaki-cli: device ") || line.starts_with("hitaki-cli: デバイス：")) {
      inCheck = false;
    } else if (!(inCheck && line.starts_with("hitaki-cli:   "))) {
      inCheck = false;
      kept += line;
    }
    at = end;
  }
  return kept;
}

// For example, "MOVLW" of 5 characters gets 20 spaces.
std::string Field(const std::string& mnemonic) { return mnemonic + std::string(25 - mnemonic.size(), ' '); }

std::string FromCp932(const std::string& bytes) { return Utf16ToUtf8(DecodeCp932(bytes)); }

std::string Cp932Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += EncodeCp932(line) + "\r\n";
  return out;
}

// A trailing CR LF gives no empty last line: "a\r\nb\r\n" gives {a, b}, because start then reaches
// the size. A lone CR or LF stays inside its line.
std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

bool RunningAsRoot() { return ::geteuid() == 0; }

bool AsNobody(const std::function<bool()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Groups are dropped before the user id changes, since after setresuid the process could no
    // longer change them.
    const bool ok = ::setgroups(0, nullptr) == 0 && ::setresgid(65534, 65534, 65534) == 0 &&
                    ::setresuid(65534, 65534, 65534) == 0 && body();
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child killed by a signal, or one exiting non-zero, gives false.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace hitaki::test
