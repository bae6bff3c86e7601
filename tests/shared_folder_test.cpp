// Many processes and other users at one folder: writers of the register file take turns, a
// replaced file takes nothing from what another user planted under its name, a lock that another
// process holds ends in a message instead of a wait without end, and memory that runs out is a
// message too.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "cli.h"
#include "file_io.h"
#include "hex_records.h"
#include "import_header.h"
#include "register_table.h"
#include "settings_file.h"
#include "test_support.h"

namespace hitaki {
namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;

int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

using test::AsNobody;
using test::RunningAsRoot;

// The permission bits of a new file: 0666 less the umask.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A copy of hitaki-cli in `folder`, which is its program folder with both files in it: the build
// tree's own program folder is shared by every test.
std::string CliIn(const test::ScratchFolder& folder) {
  folder.Write("INC.INC", DefaultRegisterFileBytes());
  folder.Write("Disassembler.ini", SettingsFileBytes("0", "PIC16F84", "LP"));
  const std::string copy = folder.path() + "hitaki-cli";
  fs::copy_file(HITAKI_CLI, copy, fs::copy_options::overwrite_existing);
  return copy;
}

// A header with a Register Files part of three registers.
const std::string kSmallHeader =
    ";----- Register Files ----\n"
    "INDF             EQU  H'0000'\n"
    "STATUS           EQU  H'0003'\n"
    "PORTB            EQU  H'0006'\n";

const std::string kSixWords = test::Inhx8mRecord(0, {0x2803, 0x0000}) + "\r\n" +
                              test::Inhx8mRecord(2, {0x0000, 0x0085}) + "\r\n" +
                              test::Inhx8mRecord(4, {0x0186, 0x0063}) + "\r\n:00000001FF\r\n";

TEST(SharedRegisterFile, ParallelImportsKeepEverySection) {
  // 32 imports of 32 devices at once into one file: each reads the file, adds its section and
  // replaces it. Without a lock from the read through the replace, the last to replace wins and
  // most sections are lost although every import said "added".
  test::ScratchFolder work;
  const std::string file = work.Write("t.INC", DefaultRegisterFileBytes());
  constexpr int kImports = 32;
  std::string script;
  for (int k = 0; k < kImports; ++k) {
    const std::string header = work.Write("p16x" + std::to_string(100 + k) + ".inc", kSmallHeader);
    script += std::string(HITAKI_CLI) + " --import-registers " + header + " --register-file " + file + " > " +
              work.path() + "out" + std::to_string(k) + " 2>&1 &\n";
  }
  script += "wait\n";
  ASSERT_EQ(Shell(script), 0);
  const TextLines lines = SplitLines(DecodeCp932(work.Read("t.INC")));
  for (int k = 0; k < kImports; ++k) {
    const std::string device = "16X" + std::to_string(100 + k);
    EXPECT_THAT(work.Read("out" + std::to_string(k)), HasSubstr("added DEVICE=P" + device + " to "));
    RegisterTables tables;
    EXPECT_TRUE(LoadRegisterTable(lines, "PIC" + device, tables)) << device;
  }
  // The built-in sections are all still there, and no temporary file is left.
  RegisterTables tables;
  EXPECT_TRUE(LoadRegisterTable(lines, "PIC16F84", tables));
  EXPECT_EQ(Entries(work.path()).size(), 1u + 2u * kImports);
}

TEST(SharedRegisterFile, WritersWaitForALockOnlySoLongAndThenSaySo) {
  // Another process holds the lock of the folder (as another user can on a shared folder, for as
  // long as they like). The import and the start-up, which would replace the register file, and
  // a run's commit of its listings wait a few seconds and end with status 3 and the reason,
  // having written nothing and left no temporary file. All three run at once, so the test waits
  // for the bounded wait once.
  test::ScratchFolder program;
  test::ScratchFolder work;
  test::ScratchFolder other;
  program.Write("INC.INC", "\r\n");  // start-up would replace it by the built-in file
  program.Write("Disassembler.ini", SettingsFileBytes("0", "PIC16F84", "LP"));
  const std::string header = work.Write("p16x100.inc", kSmallHeader);
  const std::string mine = work.Write("mine.inc", DefaultRegisterFileBytes());
  const std::string input = work.Write("in.hex", kSixWords);
  work.Write("Disassembler.asm", "old asm");
  work.Write("Disassembler.opa", "old opa");
  const int lockedProgram = ::open(program.path().c_str(), O_RDONLY | O_DIRECTORY);
  const int lockedWork = ::open(work.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(::flock(lockedProgram, LOCK_EX), 0);
  ASSERT_EQ(::flock(lockedWork, LOCK_EX), 0);

  // The program folder of a process is the executable's: a copy in the program folder.
  const std::string cli = program.path() + "hitaki-cli";
  fs::copy_file(HITAKI_CLI, cli);
  const std::string script = "{ " + cli + " --import-registers " + header + " --register-file " + mine + " > " +
                             program.path() + "import.txt 2>&1; echo $? >> " + program.path() + "import.txt; } &\n" +
                             "{ " + cli + " --output-dir " + program.path() + " " + input + " > " + program.path() +
                             "startup.txt 2>&1; echo $? >> " + program.path() + "startup.txt; } &\n" +
                             // The run itself, whose program folder is free: its commit finds the
                             // output folder locked.
                             "{ " + CliIn(other) + " --register-file " + mine + " " + input + " > " +
                             program.path() + "run.txt 2>&1; echo $? >> " + program.path() + "run.txt; } &\nwait\n";
  Shell(script);
  ::close(lockedProgram);
  ::close(lockedWork);
  EXPECT_EQ(program.Read("import.txt"), "hitaki-cli: cannot write the register file " + mine + ": the folder " +
                                            work.path() +
                                            " is locked by another process (waited 5 seconds)\n3\n");
  EXPECT_EQ(program.Read("startup.txt"), "hitaki-cli: cannot start up in the program folder: the folder " +
                                             program.path() +
                                             " is locked by another process (waited 5 seconds)\n3\n");
  EXPECT_EQ(test::WithoutRunNotices(program.Read("run.txt")), "hitaki-cli: Cannot write the listing in " + work.path() +
                                         ": it is locked by another process (waited 5 seconds)\n3\n");
  EXPECT_EQ(work.Read("mine.inc"), DefaultRegisterFileBytes());
  EXPECT_EQ(program.Read("INC.INC"), "\r\n");
  EXPECT_EQ(work.Read("Disassembler.asm"), "old asm");
  EXPECT_EQ(work.Read("Disassembler.opa"), "old opa");
  EXPECT_EQ(Entries(work.path()), (std::vector<std::string>{"Disassembler.asm", "Disassembler.opa", "in.hex",
                                                            "mine.inc", "p16x100.inc"}));

  // A lock that this process holds itself is no other process's: an import in the process goes on.
  const FolderLock held(work.path());
  ASSERT_TRUE(held.locked());
  EXPECT_EQ(ImportHeaderIntoRegisterFile(header, mine).kind, ImportOutcome::Added);
}

// The temporary listing files of a run, by their names.
std::vector<std::string> TemporaryListings(const std::string& folder) {
  std::vector<std::string> names;
  for (const std::string& name : Entries(folder)) {
    if (name.find(".tmp") != std::string::npos) names.push_back(name);
  }
  return names;
}

TEST(Signals, EndARunWithoutItsTemporaryFilesAndWithTheSignalsStatus) {
  // The run is held at its commit, both temporary files written, by a lock on the output folder
  // that the test holds; then it gets the signal. It removes its temporary files, keeps the old
  // listings, and ends by the signal, as a shell expects (130 for SIGINT).
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    test::ScratchFolder work;
    test::ScratchFolder program;
    program.Write("INC.INC", DefaultRegisterFileBytes());
    const std::string input = work.Write("in.hex", kSixWords);
    work.Write("Disassembler.asm", "old asm");
    work.Write("Disassembler.opa", "old opa");
    const int locked = ::open(work.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(::flock(locked, LOCK_EX), 0);
    const std::string cli = CliIn(program);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::execl(cli.c_str(), cli.c_str(), input.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Both temporary files appear within milliseconds; the run then waits up to 5 seconds.
    for (int i = 0; i < 400 && TemporaryListings(work.path()).size() < 2; ++i) ::usleep(10'000);
    EXPECT_EQ(TemporaryListings(work.path()).size(), 2u);
    ::kill(pid, signal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(locked);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_EQ(TemporaryListings(work.path()), std::vector<std::string>{});
    EXPECT_EQ(work.Read("Disassembler.asm"), "old asm");
    EXPECT_EQ(work.Read("Disassembler.opa"), "old opa");
  }
}

TEST(Signals, AFileSizeLimitIsAWriteError) {
  // ulimit -f: a write past the limit fails (SIGXFSZ is ignored) instead of ending the process by
  // the signal with its temporary files left.
  test::ScratchFolder work;
  test::ScratchFolder program;
  program.Write("INC.INC", DefaultRegisterFileBytes());
  const std::string input = work.Write("in.hex", kSixWords);
  work.Write("Disassembler.asm", "old asm");
  work.Write("Disassembler.opa", "old opa");
  const int status = Shell("ulimit -f 1; " + CliIn(program) + " " + input + " 2> " + program.path() + "err.txt");
  EXPECT_EQ(status, kExitFileError);
  EXPECT_THAT(program.Read("err.txt"), HasSubstr(": File too large\n"));
  EXPECT_EQ(work.Read("Disassembler.asm"), "old asm");
  EXPECT_EQ(work.Read("Disassembler.opa"), "old opa");
  EXPECT_EQ(TemporaryListings(work.path()), std::vector<std::string>{});
}

TEST(Signals, ARunRemovesOnlyStaleTemporaryListingsOfItsOwn) {
  // What a run killed outright left: temporary listing files an hour old. A run into the folder
  // removes those, and nothing else: not a fresh one, not one held open (a live run's), not a
  // name outside the pattern, not a link, not another program's or another user's file.
  test::ScratchFolder work;
  test::ScratchFolder program;
  program.Write("INC.INC", DefaultRegisterFileBytes());
  const std::string input = work.Write("in.hex", kSixWords);
  const auto old = [&](const std::string& name) {
    const std::string path = work.path() + name;
    const timespec times[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
  };
  for (const char* name : {"Disassembler.asm.tmpAbC123", "Disassembler.opa.tmpZZ9zz0", "Disassembler.asm.tmpAbC12",
                           "Disassembler.asm.tmpAbC1234", "Disassembler.asm.tmp-bC123", "Notes.txt.tmpAbC123",
                           "Disassembler.opa.tmpLocked", "Disassembler.asm.tmpFresh1"}) {
    work.Write(name, "left");
    if (std::string(name) != "Disassembler.asm.tmpFresh1") old(name);
  }
  ASSERT_EQ(::symlink("in.hex", (work.path() + "Disassembler.asm.tmpLinked").c_str()), 0);
  old("Disassembler.asm.tmpLinked");
  const int held = ::open((work.path() + "Disassembler.opa.tmpLocked").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  if (RunningAsRoot()) {
    work.Write("Disassembler.asm.tmpNobody", "left");
    ASSERT_EQ(::chown((work.path() + "Disassembler.asm.tmpNobody").c_str(), 65534, 65534), 0);
    old("Disassembler.asm.tmpNobody");
  }
  const test::CliResult r = test::RunCommand({input}, program.path());
  ::close(held);
  ASSERT_EQ(r.status, kExitCompleted) << r.err;
  std::vector<std::string> kept = {"Disassembler.asm.tmp-bC123", "Disassembler.asm.tmpAbC12",
                                   "Disassembler.asm.tmpAbC1234", "Disassembler.asm.tmpFresh1",
                                   "Disassembler.asm.tmpLinked", "Disassembler.opa.tmpLocked", "Notes.txt.tmpAbC123"};
  if (RunningAsRoot()) kept.insert(kept.begin() + 5, "Disassembler.asm.tmpNobody");
  EXPECT_EQ(TemporaryListings(work.path()), kept);
}

TEST(Signals, ARunRemovesStaleTemporaryRegisterFilesBesideItsRegisterFile) {
  // What an import killed outright left beside the register file: INC.INC.tmp and six characters,
  // an hour old. The next run removes it wherever its register file is (the program folder's, or
  // one named by --register-file), and leaves a fresh one, one held open and other names alone.
  test::ScratchFolder program;
  test::ScratchFolder work;
  program.Write("Disassembler.ini", SettingsFileBytes("0", "PIC16F84", "LP"));
  const std::string input = work.Write("in.hex", kSixWords);
  const auto old = [](const std::string& path) {
    const timespec times[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
  };
  struct Case {
    std::string folder, file;    // the register file
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {program.path(), "INC.INC", {input}},
      {work.path(), "mine.inc", {"--register-file", work.path() + "mine.inc", input}},
  };
  for (const Case& c : cases) {
    const std::string base = c.folder + c.file;
    std::ofstream(base, std::ios::binary) << DefaultRegisterFileBytes();
    for (const char* tail : {".tmpAbC123", ".tmpLocked", ".tmpFresh1", ".tmpAbC12"}) {
      std::ofstream(base + tail) << "DEVICE=P16F877A\r\n";
      if (std::string(tail) != ".tmpFresh1") old(base + tail);
    }
    const int held = ::open((base + ".tmpLocked").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const test::CliResult r = test::RunCommand(c.args, program.path());
    ::close(held);
    ASSERT_EQ(r.status, kExitCompleted) << r.err;
    EXPECT_FALSE(fs::exists(base + ".tmpAbC123")) << base;
    for (const char* tail : {".tmpLocked", ".tmpFresh1", ".tmpAbC12"}) EXPECT_TRUE(fs::exists(base + tail)) << tail;
  }
}

// A run's import writes only a register file of the user's own that the name itself is, and whose
// mode lets the user write it. In a folder for everyone (1777), a link that another user planted
// to a file of root's only, another user's file and a file of mode 0444 are left byte for byte;
// the run takes the section for itself, says why on stderr and completes with its names.
TEST(SharedFolder, ARunsImportWritesOnlyTheUsersOwnWritableFileThatTheNameIs) {
  test::ScratchFolder program;
  test::ScratchFolder work;
  test::ScratchFolder headers;
  test::ScratchFolder shared;
  test::ScratchFolder elsewhere;
  fs::permissions(shared.path(), fs::perms(01777));
  fs::permissions(elsewhere.path(), fs::perms(0755));
  program.Write("Disassembler.ini", SettingsFileBytes("0", "PIC16F84", "LP"));
  headers.Write("p16f999.inc", kSmallHeader);
  const std::string input = work.Write("in.hex", kSixWords);
  const std::string noSection = "DEVICE=P16F84\nPORTB EQU H'0006'\n";  // LF: a rewrite would show
  const std::string secret = elsewhere.Write("secret.inc", noSection);
  ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);

  struct Case {
    std::string name;
    std::function<bool()> plant;  // makes shared/NAME
    std::string why;              // why the file is left; empty: it is written
  };
  const auto own = [&](const std::string& name, mode_t mode) {
    return [&, name, mode] { return ::chmod(shared.Write(name, noSection).c_str(), mode) == 0; };
  };
  std::vector<Case> cases = {
      {"own.inc", own("own.inc", 0644), ""},
      {"readonly.inc", own("readonly.inc", 0444), "its mode 0444 does not let its owner write it"},
      {"link.inc",
       [&] {
         // Planted by another user where the tests can be one, else by the test itself: a link is
         // never followed, whoever made it.
         const auto plant = [&] { return ::symlink(secret.c_str(), (shared.path() + "link.inc").c_str()) == 0; };
         return test::RunningAsRoot() ? AsNobody(plant) : plant();
       },
       "it is a symbolic link, which is not followed"},
  };
  if (RunningAsRoot()) {
    cases.push_back({"theirs.inc",
                     [&] {
                       const std::string path = shared.Write("theirs.inc", noSection);
                       return ::chmod(path.c_str(), 0666) == 0 && ::chown(path.c_str(), 65534, 65534) == 0;
                     },
                     "it belongs to another user (uid 65534)"});
  }
  for (const Case& c : cases) {
    ASSERT_TRUE(c.plant()) << c.name;
    const std::string path = shared.path() + c.name;
    struct stat before {};
    ASSERT_EQ(::lstat(path.c_str(), &before), 0);
    const test::CliResult r = test::RunCommand(
        {"--header-dir", headers.path(), "--register-file", path, "--device", "PIC16F999", input}, program.path());
    ASSERT_EQ(r.status, kExitCompleted) << c.name << ": " << r.err;
    EXPECT_THAT(test::FromCp932(work.Read("Disassembler.asm")), HasSubstr(test::Field("CLRF") + "PORTB\r\n"));
    struct stat after {};
    ASSERT_EQ(::lstat(path.c_str(), &after), 0);
    if (c.why.empty()) {
      EXPECT_THAT(r.err, HasSubstr("added DEVICE=P16F999 to " + path)) << c.name;
      EXPECT_THAT(shared.Read(c.name), HasSubstr("\r\nDEVICE=P16F999\r\n"));
      continue;
    }
    EXPECT_EQ(test::WithoutRunNotices(r.err), "hitaki-cli: imported " + headers.path() + "p16f999.inc: took DEVICE=P16F999 for this run only: " +
                         "3 registers of banks 0 and 1 and 2 core registers repeated in bank 1; the register file " +
                         path + " was left as it is: " + c.why + "\n");
    EXPECT_EQ(shared.Read(c.name), noSection) << c.name;
    EXPECT_EQ(after.st_ino, before.st_ino) << c.name;
    EXPECT_EQ(after.st_mode, before.st_mode) << c.name;
    EXPECT_EQ(after.st_uid, before.st_uid) << c.name;
  }
  EXPECT_EQ(elsewhere.Read("secret.inc"), noSection);
  // No temporary file is left beside any of them.
  EXPECT_EQ(Entries(shared.path()).size(), cases.size());
}

TEST(SharedFolder, ReplacedFilesTakeNoOwnerOrModeFromWhatTheOldNameLinksTo) {
  if (!RunningAsRoot()) GTEST_SKIP() << "needs root, to plant the links as another user";
  // A folder for everyone (1777), where "nobody" plants Disassembler.asm as a link to a set-user-ID
  // program of root's and Disassembler.opa as a link to a file of their own that everyone may
  // write. Root's run must leave two listings of root's with a new file's mode.
  test::ScratchFolder shared;
  test::ScratchFolder elsewhere;
  fs::permissions(shared.path(), fs::perms(01777));
  fs::permissions(elsewhere.path(), fs::perms(0755));
  const std::string program = elsewhere.Write("program", "root's program");
  ASSERT_EQ(::chmod(program.c_str(), 04755), 0);
  ASSERT_TRUE(AsNobody([&] {
    ::umask(0);
    const int fd = ::open((shared.path() + "v").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    return fd >= 0 && ::write(fd, "mine", 4) == 4 && ::close(fd) == 0 &&
           ::symlink(program.c_str(), (shared.path() + "Disassembler.asm").c_str()) == 0 &&
           ::symlink("./v", (shared.path() + "Disassembler.opa").c_str()) == 0;
  }));
  test::ScratchFolder work;
  const std::string input = work.Write("in.hex", kSixWords);
  test::ScratchFolder programFolder;
  programFolder.Write("INC.INC", DefaultRegisterFileBytes());
  const test::CliResult r = test::RunCommand({"--output-dir", shared.path(), input}, programFolder.path());
  ASSERT_EQ(r.status, kExitCompleted) << r.err;
  for (const char* name : {"Disassembler.asm", "Disassembler.opa"}) {
    struct stat st {};
    ASSERT_EQ(::lstat((shared.path() + name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
    EXPECT_EQ(st.st_uid, 0u) << name;
    EXPECT_EQ(st.st_mode & 07777, NewFileMode()) << name;
  }
  // What the links pointed to is untouched.
  struct stat st {};
  ASSERT_EQ(::stat(program.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 04755u);
  EXPECT_EQ(elsewhere.Read("program"), "root's program");
  EXPECT_EQ(shared.Read("v"), "mine");
}

TEST(SharedFolder, ReplacedFilesNeverKeepSetIdOrStickyBits) {
  // Every file replaced whole (the settings file, .hidden, INC.INC, the listings) goes through
  // CreateReplacement: the old file's permission bits stay, the set-id and sticky bits do not.
  // A link or a FIFO under the name gives a new file's mode.
  test::ScratchFolder folder;
  struct Case {
    mode_t old;
    mode_t now;
  };
  const Case cases[] = {{04755, 0755}, {02750, 0750}, {01666, 0666}, {06640, 0640}, {0600, 0600}};
  std::string error;
  for (const Case& c : cases) {
    const std::string path = folder.Write("Disassembler.ini", "old");
    ASSERT_EQ(::chmod(path.c_str(), c.old), 0);
    ASSERT_TRUE(WriteFileAtomically(path, "new", error)) << error;
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.now) << std::oct << c.old;
  }
  // The import's own chmod after the write follows the same rule.
  const std::string registers = folder.Write("INC.INC", DefaultRegisterFileBytes());
  ASSERT_EQ(::chmod(registers.c_str(), 04755), 0);
  const std::string header = folder.Write("p16x100.inc", kSmallHeader);
  ASSERT_EQ(ImportHeaderIntoRegisterFile(header, registers).kind, ImportOutcome::Added);
  struct stat st {};
  ASSERT_EQ(::stat(registers.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);

  // A link to a set-user-ID file gives the new file a new file's mode, and the link's target
  // stays as it was.
  const std::string target = folder.Write("target", "target");
  ASSERT_EQ(::chmod(target.c_str(), 04700), 0);
  const std::string linked = folder.path() + ".hidden";
  ASSERT_EQ(::symlink(target.c_str(), linked.c_str()), 0);
  ASSERT_TRUE(WriteFileAtomically(linked, "new", error)) << error;
  ASSERT_EQ(::lstat(linked.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, NewFileMode());
  EXPECT_EQ(folder.Read("target"), "target");
}

TEST(OutOfMemory, IsStatus3WithAMessageAndKeepsTheOldListings) {
  // Every large allocation fails (a preloaded mmap that says ENOMEM): the run reads an input of
  // 400 KB into a buffer of its own size. The command ends with its message and status 3, never an
  // abort, and the temporary listing files go with the unwinding stack.
  test::ScratchFolder work;
  test::ScratchFolder program;
  program.Write("INC.INC", DefaultRegisterFileBytes());
  std::string big;
  while (big.size() < (400u << 10)) big += test::Inhx8mRecord(0, {0x0000, 0x0000, 0x0000, 0x0000}) + "\r\n";
  const std::string input = work.Write("big.hex", big + ":00000001FF\r\n");
  work.Write("Disassembler.asm", "old asm");
  work.Write("Disassembler.opa", "old opa");
  const std::string command = "LD_PRELOAD=" + std::string(HITAKI_FAIL_MEMORY_LIB) +
                              " ASAN_OPTIONS=verify_asan_link_order=0 " + CliIn(program) + " --register-file " +
                              program.path() + "INC.INC " + input + " > " + program.path() + "out.txt 2>&1";
  EXPECT_EQ(Shell(command), kExitFileError);
  EXPECT_EQ(test::WithoutRunNotices(program.Read("out.txt")), "hitaki-cli: out of memory: the run stopped; the old listing files are kept\n");
  EXPECT_EQ(work.Read("Disassembler.asm"), "old asm");
  EXPECT_EQ(work.Read("Disassembler.opa"), "old opa");
  EXPECT_EQ(Entries(work.path()), (std::vector<std::string>{"Disassembler.asm", "Disassembler.opa", "big.hex"}));
}

}  // namespace
}  // namespace hitaki
