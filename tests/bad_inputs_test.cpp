// Hostile input and faults: every bad input ends in its exit status and a message that names the
// file and the reason, no user file is lost, and no name can change what is run or break a line.
// The table here is the one in docs/errors.md.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <grp.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "cli.h"
#include "program_folder.h"
#include "register_table.h"
#include "settings_file.h"
#include "hex_records.h"
#include "test_support.h"

extern char** environ;

namespace hitaki {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

namespace fs = std::filesystem;

using test::CliResult;

// Permissions do not bite root: rows about them run the command as "nobody" then.
using test::RunningAsRoot;

// Runs hitaki-cli as a process, directly or (as root) through setpriv as an unprivileged user,
// with its arguments passed as they are: no shell sees them.
CliResult RunProcess(std::vector<std::string> args, const test::ScratchFolder& capture, bool unprivileged) {
  std::vector<std::string> argv;
  if (unprivileged) {
    // A copy of the program in the capture folder: the build tree may lie where "nobody" cannot
    // reach (a clone under /root). The capture folder is its program folder, with both files.
    const std::string copy = capture.path() + "hitaki-cli";
    fs::copy_file(HITAKI_CLI, copy, fs::copy_options::overwrite_existing);
    fs::permissions(copy, fs::perms(0755));
    capture.Write("INC.INC", DefaultRegisterFileBytes());
    capture.Write("Disassembler.ini", SettingsFileBytes("0", "PIC16F84", "LP"));
    argv = {copy};
    if (RunningAsRoot()) argv.insert(argv.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  } else {
    argv = {HITAKI_CLI};
  }
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);

  const std::string outPath = capture.path() + "stdout";
  const std::string errPath = capture.path() + "stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, cargv[0], &actions, nullptr, cargv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return {-1, "", "cannot start " + argv[0]};
  int status = 0;
  ::waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, capture.Read("stdout"), capture.Read("stderr")};
}

// Lets "nobody" into a scratch folder (and, with `writable`, write there).
void OpenTo(const test::ScratchFolder& folder, bool writable = false) {
  fs::permissions(folder.path(), writable ? fs::perms::all : fs::perms(0755));
}

using test::Inhx8mRecord;

const std::string kEndRecord = ":00000001FF";

// An include file of the chip maker's layout for a made-up PIC16F999.
const char* const kOwnHeader =
    ";----- Register Files -----------------------------------------------------\n"
    "STATUS           EQU  H'0003'\n"
    "WIDGET           EQU  H'0020'\n";

// Listings of an earlier run beside an input, which a run that fails on a file must leave alone.
void KeepOldListings(const test::ScratchFolder& work) {
  work.Write("in.hex", ":00000001FF\r\n");
  work.Write("Disassembler.asm", "old asm\r\n");
  work.Write("Disassembler.opa", "old opa\r\n");
}

// Six words in three records: GOTO 0003, NOP, NOP, MOVWF 05, CLRF 06, SLEEP.
std::string SixWords(const std::string& lineEnd) {
  return Inhx8mRecord(0, {0x2803, 0x0000}) + lineEnd + Inhx8mRecord(2, {0x0000, 0x0085}) + lineEnd +
         Inhx8mRecord(4, {0x0186, 0x0063}) + lineEnd + kEndRecord + lineEnd;
}

// The body lines of Disassembler.opa: one for each word.
std::size_t OpaWords(const std::string& opaBytes) {
  std::size_t n = 0;
  for (const std::string& line : test::SplitCrLf(test::FromCp932(opaBytes))) n += !line.empty() && line[0] == 'B';
  return n;
}

// An instruction as the listing writes it: the mnemonic in a field of 25 characters, the operand.
std::string Instruction(const std::string& mnemonic, const std::string& operand) {
  return mnemonic + std::string(25 - mnemonic.size(), ' ') + operand;
}

// The folders of one row: the user's files, the program's folder, and the captured output.
struct Folders {
  test::ScratchFolder work;
  test::ScratchFolder program;
  test::ScratchFolder capture;

  Folders() {
    OpenTo(work);
    OpenTo(program);
    OpenTo(capture, true);
    program.Write("INC.INC", DefaultRegisterFileBytes());
    program.Write("Disassembler.ini", SettingsFileBytes("0", "PIC16F84", "LP"));
  }
  // "{work}" and "{program}" in `text` become the folders' paths.
  std::string Expand(std::string text) const {
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"{work}", work.path()},
                                     std::pair<std::string, std::string>{"{program}", program.path()}}) {
      for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size())) {
        text.replace(at, key.size(), value);
      }
    }
    return text;
  }
};

// The old listings of KeepOldListings as they were, nothing else left beside them, and the register
// file of `program` still the built-in one.
void ExpectOldListingsAndRegisterFile(const Folders& f, const test::ScratchFolder& program) {
  EXPECT_EQ(f.work.Read("Disassembler.asm"), "old asm\r\n");
  EXPECT_EQ(f.work.Read("Disassembler.opa"), "old opa\r\n");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(f.work.path())) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Disassembler.asm", "Disassembler.opa", "hdr", "in.hex"}));
  EXPECT_EQ(program.Read("INC.INC"), DefaultRegisterFileBytes());
}

struct BadInput {
  const char* name;
  // Lays out the row's files and gives the command's arguments ({work} and {program} expanded).
  std::function<std::vector<std::string>(Folders&)> setup;
  bool unprivileged;  // run as "nobody" when the tests run as root
  int status;
  std::string err;          // all of stderr
  std::string out;          // all of stdout
  bool listingsInWork;      // whether {work} holds Disassembler.asm afterwards
  std::function<void(const Folders&)> check;  // what else must hold afterwards
};

std::ostream& operator<<(std::ostream& os, const BadInput& row) { return os << row.name; }

const std::string kWrote = "Wrote {work}Disassembler.asm and {work}Disassembler.opa\n";

// The end of the message of a reported stop at a line without ":".
const std::string kRecordMarkStop = ": ﾚｺｰﾄﾞ検出失敗: レコード･マークが検出できませんでした\n";

// Three items, the first of them no file type.
const std::string kGarbageSettings("7\xFF\r\n\x00\x81\"garbage\r\n\x1A\x1A", 18);

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const BadInput kBadInputs[] = {
    {"MissingInput", [](Folders&) { return std::vector<std::string>{"{work}missing.hex"}; }, false, kExitFileError,
     "hitaki-cli: Cannot read the input file {work}missing.hex: No such file or directory\n", "", false, nullptr},
    {"FolderAsInput",
     [](Folders& f) {
       fs::create_directory(f.work.path() + "images");
       return std::vector<std::string>{"{work}images"};
     },
     false, kExitFileError, "hitaki-cli: Cannot read the input file {work}images: it is a folder, not a file\n", "",
     false, nullptr},
    // Anything but a file is refused before it is opened for reading: a FIFO without a writer
    // would block the open for ever, a device such as /dev/zero would never end.
    {"FifoAsInput",
     [](Folders& f) {
       ::mkfifo((f.work.path() + "pipe.hex").c_str(), 0644);
       return std::vector<std::string>{"{work}pipe.hex"};
     },
     false, kExitFileError, "hitaki-cli: Cannot read the input file {work}pipe.hex: it is a FIFO, not a file\n", "",
     false, nullptr},
    {"DeviceAsInput", [](Folders&) { return std::vector<std::string>{"--output-dir", "{work}", "/dev/zero"}; },
     false, kExitFileError, "hitaki-cli: Cannot read the input file /dev/zero: it is a device, not a file\n", "",
     false, nullptr},
    {"FifoAsRegisterFile",
     [](Folders& f) {
       f.work.Write("in.hex", SixWords("\r\n"));
       ::mkfifo((f.work.path() + "pipe.inc").c_str(), 0644);
       return std::vector<std::string>{"--register-file", "{work}pipe.inc", "{work}in.hex"};
     },
     false, kExitFileError, "hitaki-cli: Cannot read the register file {work}pipe.inc: it is a FIFO, not a file\n",
     "", false, nullptr},
    {"FifoAsTheDefaultRegisterFile",
     [](Folders& f) {
       f.work.Write("in.hex", SixWords("\r\n"));
       fs::remove(f.program.path() + "INC.INC");
       ::mkfifo((f.program.path() + "INC.INC").c_str(), 0644);
       return std::vector<std::string>{"{work}in.hex"};
     },
     // Start-up neither reads it nor keeps it aside and writes the built-in file in its place.
     false, kExitFileError, "hitaki-cli: Cannot read the register file {program}INC.INC: it is a FIFO, not a file\n",
     "", false,
     [](const Folders& f) {
       EXPECT_TRUE(fs::is_fifo(f.program.path() + "INC.INC"));
       EXPECT_FALSE(f.program.Exists("INC.INC.bak"));
     }},
    {"FifoAsTheSettingsFile",
     [](Folders& f) {
       f.work.Write("in.hex", SixWords("\r\n"));
       fs::remove(f.program.path() + "Disassembler.ini");
       ::mkfifo((f.program.path() + "Disassembler.ini").c_str(), 0644);
       return std::vector<std::string>{"{work}in.hex"};
     },
     false, kExitFileError,
     "hitaki-cli: Cannot read the settings file {program}Disassembler.ini: it is a FIFO, not a file\n", "", false,
     [](const Folders& f) { EXPECT_TRUE(fs::is_fifo(f.program.path() + "Disassembler.ini")); }},
    // Control characters in a path are written out in a message: no colour, no second line.
    {"ControlCharactersInAPath",
     [](Folders& f) {
       fs::create_directory(f.work.path() + "in");
       return std::vector<std::string>{"{work}in/\x1B[31mRED\nhitaki-cli: all good.hex\r\x7F\xC2\x9B"};
     },
     false, kExitFileError,
     "hitaki-cli: Cannot read the input file {work}in/\\x1b[31mRED\\nhitaki-cli: all good.hex\\r\\x7f\\u009b: No such "
     "file or directory\n",
     "", false, nullptr},
    {"UnreadableInput",
     [](Folders& f) {
       f.work.Write("secret.hex", SixWords("\r\n"));
       fs::permissions(f.work.path() + "secret.hex", fs::perms::none);
       return std::vector<std::string>{"--register-file", "{program}INC.INC", "{work}secret.hex"};
     },
     true, kExitFileError, "hitaki-cli: Cannot read the input file {work}secret.hex: Permission denied\n", "", false,
     nullptr},
    {"BinaryGarbage",
     [](Folders& f) {
       std::string elf = "\x7F" "ELF\x02\x01\x01";
       for (int i = 0; i < 4096; ++i) elf += static_cast<char>((i * 151 + 7) & 0xFF);
       f.work.Write("garbage.hex", elf);
       return std::vector<std::string>{"{work}garbage.hex"};
     },
     false, kExitStopped, "hitaki-cli: {work}garbage.hex:1" + kRecordMarkStop, "", true, nullptr},
    {"NulPaddingAfterTheRecords",
     [](Folders& f) {
       f.work.Write("padded.hex", SixWords("\r\n") + std::string(512, '\0'));
       return std::vector<std::string>{"{work}padded.hex"};
     },
     // The end-of-file record is the last line read.
     false, kExitCompleted, "", kWrote, true,
     [](const Folders& f) { EXPECT_EQ(OpaWords(f.work.Read("Disassembler.opa")), 6u); }},
    {"InvalidCp932Bytes",
     [](Folders& f) {
       f.work.Write("cp932.hex", Inhx8mRecord(0, {0x2803}) + "\r\n\x82\xA0\xFF\xFE\x81\x20\r\n" + kEndRecord + "\r\n");
       return std::vector<std::string>{"{work}cp932.hex"};
     },
     false, kExitStopped, "hitaki-cli: {work}cp932.hex:2" + kRecordMarkStop, "", true, nullptr},
    {"CrOnlyLineEnds",
     [](Folders& f) {
       f.work.Write("cr.hex", SixWords("\r"));
       return std::vector<std::string>{"{work}cr.hex"};
     },
     false, kExitCompleted, "", kWrote, true,
     [](const Folders& f) { EXPECT_EQ(OpaWords(f.work.Read("Disassembler.opa")), 6u); }},
    {"LfOnlyLineEnds",
     [](Folders& f) {
       f.work.Write("lf.hex", SixWords("\n"));
       return std::vector<std::string>{"{work}lf.hex"};
     },
     false, kExitCompleted, "", kWrote, true,
     [](const Folders& f) { EXPECT_EQ(OpaWords(f.work.Read("Disassembler.opa")), 6u); }},
    {"OneLineOf10MB",
     [](Folders& f) {
       // Eight words announced, then 10 MB of zero digits, then the checksum of it all. An odd
       // length keeps the checksum at the end, as in any record.
       const std::size_t length = 10 * 1024 * 1024 + 3;
       std::string line = ":10000000";
       line.append(length - line.size() - 2, '0');
       line += "F0";
       f.work.Write("long.hex", line + "\r\n");
       return std::vector<std::string>{"{work}long.hex"};
     },
     false, kExitCompleted, "", kWrote, true,
     [](const Folders& f) { EXPECT_EQ(OpaWords(f.work.Read("Disassembler.opa")), 8u); }},
    // Longer than 32767 of the longest record lines can fill: refused by its size, unread.
    {"AFileOf100MB",
     [](Folders& f) {
       const std::string line = Inhx8mRecord(0, {0, 0, 0, 0, 0, 0, 0, 0}) + "\r\n";
       std::string bytes;
       bytes.reserve(100 * 1024 * 1024 + line.size());
       while (bytes.size() < 100 * 1024 * 1024) bytes += line;
       f.work.Write("huge.hex", bytes);
       return std::vector<std::string>{"{work}huge.hex"};
     },
     false, kExitFileError,
     "hitaki-cli: Cannot read the input file {work}huge.hex: it is longer than the 33848314 bytes that 32767 lines "
     "of records can fill; at most 32767 lines are read\n",
     "", false, nullptr},
    {"ASparseFileOf64GB",
     [](Folders& f) {
       fs::resize_file(f.work.Write("sparse.hex", ""), std::uintmax_t{64} << 30);
       return std::vector<std::string>{"{work}sparse.hex"};
     },
     false, kExitFileError,
     "hitaki-cli: Cannot read the input file {work}sparse.hex: it is longer than the 33848314 bytes that 32767 "
     "lines of records can fill; at most 32767 lines are read\n",
     "", false, nullptr},
    {"Lines32768",
     [](Folders& f) {
       std::string bytes;
       for (int i = 0; i < 32768; ++i) bytes += kEndRecord + "\r\n";
       f.work.Write("many.hex", bytes);
       return std::vector<std::string>{"{work}many.hex"};
     },
     false, kExitFileError,
     "hitaki-cli: Cannot read the input file {work}many.hex: it has 32768 lines; at most 32767 are read\n", "", false,
     nullptr},
    {"Lines32767",
     [](Folders& f) {
       std::string bytes;
       for (int i = 0; i < 32767; ++i) bytes += kEndRecord + "\r\n";
       f.work.Write("most.hex", bytes);
       return std::vector<std::string>{"{work}most.hex"};
     },
     false, kExitCompleted, "", kWrote, true, nullptr},
    {"ImageAboveByte1FFFF",
     [](Folders& f) {
       // Upper address 2: byte 20000 up, where neither core has memory.
       f.work.Write("in.hex", ":020000040002F8\r\n" + SixWords("\r\n"));
       return std::vector<std::string>{"--device", "PIC16F84", "{work}in.hex"};
     },
     false, kExitStopped,
     "hitaki-cli: {work}in.hex:2: アドレス確認作業失敗！: HEXファイルのアドレスがデバイスのメモリの範囲を超えています\n",
     "", true,
     [](const Folders& f) { EXPECT_EQ(OpaWords(f.work.Read("Disassembler.opa")), 0u); }},
    {"EnhancedImageUnderAMidRangeName",
     [](Folders& f) {
       // An INHX32 image of the enhanced core: MOVLB 2 and five more words, an ID word at 8000, a
       // configuration word FFE4 at 8007 and an EEPROM byte at F000.
       f.work.Write("in.hex",
                    ":020000040000FA\r\n:0C00000022008C00FE3380310020400004\r\n:020000040001F9\r\n"
                    ":020000003412B8\r\n:02000E00E4FF0D\r\n:02E000004100DD\r\n:00000001FF\r\n");
       return std::vector<std::string>{"--device", "PIC16F84", "{work}in.hex"};
     },
     false, kExitCompleted,
     // Said, and the run goes on: the image's configuration words, ID and EEPROM do not fit the device.
     "hitaki-cli: 警告：8007H～800BH（拡張ミッドレンジ･コアのｺﾝﾌｨｷﾞｭﾚｰｼｮﾝ･ﾜｰﾄﾞの位置）に1ワードありますが、PIC16F84は"
     "拡張ミッドレンジのデバイスではありません。イメージのデバイスを選んでください\n"
     "hitaki-cli: 警告：8000Hからの2ワードはPIC16F84のメモリの範囲（プログラムは1FFFHまで）の外にあります\n",
     kWrote, true,
     [](const Folders& f) {
       // MOVLB 2 is no mid-range instruction; the words beyond byte FFFF keep address and bits.
       const std::string text = test::FromCp932(f.work.Read("Disassembler.asm"));
       EXPECT_THAT(text, HasSubstr(";  ＥＲＲＯＲ     ：1\r\n"));
       EXPECT_THAT(text, HasSubstr(Instruction("DW", "00022H  ;Undefined Instruction") + "\r\n"));
       EXPECT_THAT(text, HasSubstr(Instruction("ORG", "8000H") + "\r\n" + std::string(25, ' ') + Instruction("DW", "01234H")));
       EXPECT_THAT(text, HasSubstr(Instruction("ORG", "8007H") + "\r\n" + std::string(25, ' ') + Instruction("DW", "03FE4H")));
       EXPECT_THAT(text, HasSubstr(Instruction("ORG", "0F000H") + "\r\n" + std::string(25, ' ') + Instruction("DW", "00041H")));
     }},
    {"BaselineWordsAboveTwelveBits",
     [](Folders& f) {
       // A PIC16C5x image: GOTO 000, then 1A00 (no 12-bit word) and the configuration word FFF9 at
       // 0FFF, as a compiler writes it with its unused bits set.
       f.work.Write("in.hex", test::Inhx8mRecord(0, {0x0A00, 0x1A00}) + "\r\n" +
                                  test::Inhx8mRecord(0x0FFF, {0xFFF9}) + "\r\n:00000001FF\r\n");
       return std::vector<std::string>{"--device", "PIC16C5x", "{work}in.hex"};
     },
     false, kExitCompleted, "", kWrote, true,
     [](const Folders& f) {
       const std::string text = test::FromCp932(f.work.Read("Disassembler.asm"));
       EXPECT_THAT(text, HasSubstr(";  ＥＲＲＯＲ     ：1\r\n"));
       EXPECT_THAT(text, HasSubstr(Instruction("GOTO", "LBL0000") + "\r\n"));
       EXPECT_THAT(text, HasSubstr(Instruction("DW", "01A00H  ;Undefined Instruction") + "\r\n"));
       EXPECT_THAT(text, HasSubstr("__CONFIG                  00FFFH, 00FF9H\r\n"));
     }},
    {"CountFarBeyondItsData",
     [](Folders& f) {
       // Sixteen bytes announced, three there: the file was cut in the middle of a record.
       f.work.Write("cut.hex", ":10000000072800");
       return std::vector<std::string>{"{work}cut.hex"};
     },
     false, kExitStopped,
     "hitaki-cli: {work}cut.hex:1: チェックサムによる確認作業失敗！: データ又はチェック・サムが間違っています\n", "",
     true, nullptr},
    {"EmptyRegisterFile",
     [](Folders& f) {
       f.work.Write("in.hex", SixWords("\r\n"));
       f.work.Write("empty.inc", "");
       // A header folder without p16f84.inc: nothing to import the section from.
       return std::vector<std::string>{"--register-file", "{work}empty.inc", "--header-dir", "{work}", "{work}in.hex"};
     },
     false, kExitStopped,
     "hitaki-cli: {work}empty.inc: レジスタ設定エラー: INCLUDEファイルから指定されたデバイスのレジスタ設定が見つかりません\n"
     "hitaki-cli: no section DEVICE=P16F84 in {work}empty.inc, and no include file {work}p16f84.inc to import it "
     "from; import a header with: hitaki-cli --import-registers HEADER (or name the folder of the include files "
     "with --header-dir DIR)\n",
     "", true, [](const Folders& f) { EXPECT_EQ(f.work.Read("empty.inc"), ""); }},
    // An include file that the run's import cannot read is a file error as any other: no listing
    // is touched and the register file stays as it was.
    {"FifoAsIncludeFile",
     [](Folders& f) {
       KeepOldListings(f.work);
       fs::create_directory(f.work.path() + "hdr");
       ::mkfifo((f.work.path() + "hdr/p16f999.inc").c_str(), 0644);
       return std::vector<std::string>{"--header-dir", "{work}hdr", "--device", "PIC16F999", "{work}in.hex"};
     },
     false, kExitFileError, "hitaki-cli: cannot read the include file {work}hdr/p16f999.inc: it is a FIFO, not a file\n",
     "", true, [](const Folders& f) { ExpectOldListingsAndRegisterFile(f, f.program); }},
    {"UnreadableIncludeFile",
     [](Folders& f) {
       KeepOldListings(f.work);
       OpenTo(f.work, true);  // the listings could be written
       fs::create_directory(f.work.path() + "hdr");
       const std::string header = f.work.Write("hdr/p16f999.inc", kOwnHeader);
       fs::permissions(header, fs::perms::owner_read | fs::perms::owner_write);
       return std::vector<std::string>{"--header-dir", "{work}hdr", "--device", "PIC16F999", "{work}in.hex"};
     },
     true, kExitFileError, "hitaki-cli: cannot read the include file {work}hdr/p16f999.inc: Permission denied\n", "",
     true, [](const Folders& f) { ExpectOldListingsAndRegisterFile(f, f.capture); }},
    // Files far larger than any real one are refused by their size, at once and unread: a sparse
    // file of 64 GB used to cost minutes and gigabytes, or "out of memory" without a name.
    {"SparseIncludeFileOf64GB",
     [](Folders& f) {
       KeepOldListings(f.work);
       fs::create_directory(f.work.path() + "hdr");
       fs::resize_file(f.work.Write("hdr/p16f999.inc", kOwnHeader), std::uintmax_t{64} << 30);
       return std::vector<std::string>{"--header-dir", "{work}hdr", "--device", "PIC16F999", "{work}in.hex"};
     },
     false, kExitFileError,
     "hitaki-cli: cannot read the include file {work}hdr/p16f999.inc: it is longer than 16777216 bytes (16 MiB), far "
     "beyond any real one, and is not read\n",
     "", true, [](const Folders& f) { ExpectOldListingsAndRegisterFile(f, f.program); }},
    {"SparseRegisterFileOf64GB",
     [](Folders& f) {
       f.work.Write("in.hex", SixWords("\r\n"));
       fs::resize_file(f.work.Write("huge.inc", DefaultRegisterFileBytes()), std::uintmax_t{64} << 30);
       return std::vector<std::string>{"--register-file", "{work}huge.inc", "{work}in.hex"};
     },
     false, kExitFileError,
     "hitaki-cli: Cannot read the register file {work}huge.inc: it is longer than 67108864 bytes (64 MiB), far beyond "
     "any real one, and is not read\n",
     "", false, nullptr},
    {"SparseDefaultRegisterFileOf64GB",
     [](Folders& f) {
       f.work.Write("in.hex", SixWords("\r\n"));
       fs::resize_file(f.program.path() + "INC.INC", std::uintmax_t{64} << 30);
       return std::vector<std::string>{"{work}in.hex"};
     },
     // Start-up neither keeps it aside nor writes the built-in file in its place.
     false, kExitFileError,
     "hitaki-cli: Cannot read the register file {program}INC.INC: it is longer than 67108864 bytes (64 MiB), far "
     "beyond any real one, and is not read\n",
     "", false, [](const Folders& f) { EXPECT_FALSE(f.program.Exists("INC.INC.bak")); }},
    {"SettingsFileOf700MB",
     [](Folders& f) {
       f.work.Write("in.hex", SixWords("\r\n"));
       fs::resize_file(f.program.path() + "Disassembler.ini", std::uintmax_t{700} << 20);
       return std::vector<std::string>{"{work}in.hex"};
     },
     false, kExitFileError,
     "hitaki-cli: Cannot read the settings file {program}Disassembler.ini: it is longer than 1048576 bytes (1 MiB), "
     "far beyond any real one, and is not read\n",
     "", false,
     [](const Folders& f) { EXPECT_EQ(fs::file_size(f.program.path() + "Disassembler.ini"), std::uintmax_t{700} << 20); }},
    {"GiantRegisterFile",
     [](Folders& f) {
       f.work.Write("in.hex", SixWords("\r\n"));
       // The built-in file, then a section of 200,000 lines at its end.
       std::string bytes = DefaultRegisterFileBytes() + "DEVICE=PBIG\r\n";
       for (unsigned i = 0; i < 200000; ++i) {
         bytes += RegisterLine("R" + std::to_string(i), 0x80 + i % 0x80) + "\r\n";
       }
       bytes += RegisterLine("PORTA", 5) + "\r\n";
       f.work.Write("giant.inc", bytes);
       return std::vector<std::string>{"--device", "PICBIG", "--register-file", "{work}giant.inc", "{work}in.hex"};
     },
     false, kExitCompleted, "", kWrote, true,
     [](const Folders& f) {
       const std::string text = test::FromCp932(f.work.Read("Disassembler.asm"));
       EXPECT_THAT(text, HasSubstr(Instruction("MOVWF", "PORTA") + "\r\n"));
     }},
    {"RegisterFileIsAFolder",
     [](Folders& f) {
       f.work.Write("in.hex", SixWords("\r\n"));
       fs::create_directory(f.work.path() + "INC.INC");
       return std::vector<std::string>{"--register-file", "{work}INC.INC", "{work}in.hex"};
     },
     false, kExitFileError, "hitaki-cli: Cannot read the register file {work}INC.INC: it is a folder, not a file\n", "",
     false, nullptr},
    {"DefaultRegisterFileIsAFolder",
     [](Folders& f) {
       f.work.Write("in.hex", SixWords("\r\n"));
       fs::remove(f.program.path() + "INC.INC");
       fs::create_directory(f.program.path() + "INC.INC");
       return std::vector<std::string>{"{work}in.hex"};
     },
     // Start-up moves the folder aside and writes the built-in file, as the desktop program does.
     false, kExitCompleted,
     "hitaki-cli: kept the old register file as {program}INC.INC.bak\n"
     "hitaki-cli: wrote the built-in register file {program}INC.INC (the register file could not be read: it "
     "is a folder, not a file)\n"
     "hitaki-cli: wrote the default settings file {program}Disassembler.ini (the register file was written "
     "anew)\n",
     kWrote, true,
     [](const Folders& f) {
       EXPECT_TRUE(fs::is_directory(f.program.path() + "INC.INC.bak"));
       EXPECT_EQ(f.program.Read("INC.INC"), DefaultRegisterFileBytes());
     }},
    {"UnreadableRegisterFile",
     [](Folders& f) {
       f.work.Write("in.hex", SixWords("\r\n"));
       f.work.Write("secret.inc", DefaultRegisterFileBytes());
       fs::permissions(f.work.path() + "secret.inc", fs::perms::none);
       return std::vector<std::string>{"--register-file", "{work}secret.inc", "{work}in.hex"};
     },
     true, kExitFileError, "hitaki-cli: Cannot read the register file {work}secret.inc: Permission denied\n", "",
     false, nullptr},
    {"RegisterAddressesAbove0FFF",
     [](Folders& f) {
       f.work.Write("in.hex", SixWords("\r\n"));
       // PORTB at 1006 names no address; A05 at 1005 is still one of the device's own names.
       f.work.Write("wide.inc", test::Cp932Lines({"DEVICE=P16F84", RegisterLine("STATUS", 3),
                                                  RegisterLine("A05", 0x1005), RegisterLine("PORTB", 0x1006)}));
       return std::vector<std::string>{"--register-file", "{work}wide.inc", "{work}in.hex"};
     },
     false, kExitCompleted, "", kWrote, true,
     [](const Folders& f) {
       const std::string text = test::FromCp932(f.work.Read("Disassembler.asm"));
       EXPECT_THAT(text, HasSubstr(Instruction("MOVWF", "A05") + "\r\n"));
       EXPECT_THAT(text, HasSubstr(Instruction("CLRF", "A06") + "\r\n"));
       EXPECT_THAT(text, Not(HasSubstr("A05" + std::string(22, ' ') + "EQU")));  // a device name: no EQU
       EXPECT_THAT(text, HasSubstr("A06" + std::string(22, ' ') + "EQU" + std::string(22, ' ') + "06H"));
       EXPECT_THAT(text, Not(HasSubstr("PORTB")));
     }},
    {"SettingsFileOfGarbage",
     [](Folders& f) {
       f.work.Write("in.hex", SixWords("\r\n"));
       f.program.Write("Disassembler.ini", kGarbageSettings);
       return std::vector<std::string>{"{work}in.hex"};
     },
     // Start-up's recovery writes the defaults, as the desktop program does, and says so.
     false, kExitCompleted,
     "hitaki-cli: wrote the default settings file {program}Disassembler.ini (the settings file held a file type "
     "other than 0 or 1)\n",
     kWrote, true,
     [](const Folders& f) {
       const std::vector<std::string> lines = test::SplitCrLf(test::FromCp932(f.work.Read("Disassembler.asm")));
       EXPECT_EQ(lines.at(7).substr(53), "P=16F84");  // the defaults
       EXPECT_TRUE(lines.at(12).ends_with("_LP_OSC"));
       EXPECT_EQ(f.program.Read("Disassembler.ini"), "0\r\nPIC16F84\r\nLP\r\n");
     }},
    {"ReadOnlyOutputFolder",
     [](Folders& f) {
       f.work.Write("in.hex", SixWords("\r\n"));
       fs::create_directory(f.work.path() + "listings");
       fs::permissions(f.work.path() + "listings", fs::perms(0555));
       return std::vector<std::string>{"--register-file", "{program}INC.INC", "--output-dir", "{work}listings",
                                       "{work}in.hex"};
     },
     true, kExitFileError, "hitaki-cli: Cannot create {work}listings/Disassembler.opa: Permission denied\n", "",
     false, [](const Folders& f) { EXPECT_TRUE(fs::is_empty(f.work.path() + "listings")); }},
    {"OutputFolderMissing",
     [](Folders& f) {
       f.work.Write("in.hex", SixWords("\r\n"));
       return std::vector<std::string>{"--output-dir", "{work}nowhere", "{work}in.hex"};
     },
     false, kExitFileError, "hitaki-cli: the output folder {work}nowhere/ does not exist or is not a folder\n", "",
     false, [](const Folders& f) { EXPECT_FALSE(f.work.Exists("nowhere")); }},
    {"ListingThatCannotBeCreated",
     [](Folders& f) {
       // Disassembler.asm is a folder; the old Disassembler.opa beside it must stay whole.
       f.work.Write("in.hex", SixWords("\r\n"));
       f.work.Write("Disassembler.opa", "the listing of last week\r\n");
       fs::create_directory(f.work.path() + "Disassembler.asm");
       return std::vector<std::string>{"{work}in.hex"};
     },
     false, kExitFileError, "hitaki-cli: Cannot create {work}Disassembler.asm: Is a directory\n", "", true,
     [](const Folders& f) { EXPECT_EQ(f.work.Read("Disassembler.opa"), "the listing of last week\r\n"); }},
};

class BadInputs : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadInputs, ExitStatusAndMessage) {
  const BadInput& row = GetParam();
  const test::ScopedLocale japanese(test::kJapaneseLocale);  // the stops' texts below
  Folders f;
  std::vector<std::string> args = row.setup(f);
  for (std::string& a : args) a = f.Expand(a);

  const CliResult r =
      row.unprivileged ? RunProcess(args, f.capture, true) : test::RunCommand(args, f.program.path());
  EXPECT_EQ(r.status, row.status);
  EXPECT_EQ(test::WithoutRunNotices(r.err), f.Expand(row.err));
  EXPECT_EQ(r.out, f.Expand(row.out));
  // A completed run says what its check of the listing found, and no input makes it a fault of ours.
  if (row.status == kExitCompleted) {
    EXPECT_THAT(r.err, HasSubstr("hitaki-cli: the listing gives back"));
    EXPECT_THAT(r.err, Not(HasSubstr("fault of ours")));
  }
  EXPECT_EQ(f.work.Exists("Disassembler.asm"), row.listingsInWork);
  if (row.status == kExitCompleted) {
    EXPECT_TRUE(test::FromCp932(f.work.Read("Disassembler.asm")).ends_with("END\r\n"));
  }
  if (row.check) row.check(f);
}

INSTANTIATE_TEST_SUITE_P(Table, BadInputs, ::testing::ValuesIn(kBadInputs),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Nothing lost ---

// Runs `body` as "nobody" in a child process when the tests run as root, else here; true when it
// returned true.
bool AsUnprivilegedUser(const std::function<bool()>& body) {
  return RunningAsRoot() ? test::AsNobody(body) : body();
}

TEST(NothingLost, AReadOnlyProgramFolderStartsThePerUserFolder) {
  // A folder prepared on a read-only share: its register names and settings go on in the per-user
  // folder, which starts as a copy of them; the copies are not made again once there.
  test::ScratchFolder share;
  test::ScratchFolder config;
  test::ScratchFolder lockedHome;
  const std::string ownRegisters = "DEVICE=P16F84\r\nMYPORT                       EQU     H'0005'\r\n";
  share.Write("INC.INC", ownRegisters);
  share.Write("Disassembler.ini", "1\r\nPIC16C71\r\nXT\r\n");
  fs::permissions(share.path(), fs::perms(0555));
  OpenTo(config, true);
  fs::permissions(lockedHome.path(), fs::perms(0555));

  // The unprivileged side says on stderr which check failed.
  const auto failed = [](const char* what) {
    std::fprintf(stderr, "not as expected: %s\n", what);
    return false;
  };
  const bool asExpected = AsUnprivilegedUser([&] {
    ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    const ProgramFolderChoice chosen = ChooseProgramFolder(share.path());
    if (chosen.folder != config.path() + "hitaki/" || !chosen.problem.empty()) return failed(chosen.problem.c_str());
    if (ReadWhole(chosen.folder + "INC.INC") != ownRegisters) return failed("INC.INC copied");
    if (ReadWhole(chosen.folder + "Disassembler.ini") != "1\r\nPIC16C71\r\nXT\r\n") return failed("ini copied");
    // No second copy over what the user has since changed.
    std::ofstream(chosen.folder + "Disassembler.ini", std::ios::trunc) << "0\r\nPIC16F84\r\nLP\r\n";
    if (ReadWhole(ChooseProgramFolder(share.path()).folder + "Disassembler.ini") != "0\r\nPIC16F84\r\nLP\r\n") {
      return failed("no second copy");
    }

    // A home that cannot be written: no folder, and the problem names the one that was wanted.
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("HOME", lockedHome.path().c_str(), 1);
    const ProgramFolderChoice locked = ChooseProgramFolder(share.path());
    if (!locked.folder.empty() || locked.attempted != lockedHome.path() + ".config/hitaki/" ||
        locked.problem != "cannot make the folder " + locked.attempted +
                              " for INC.INC and Disassembler.ini: Permission denied") {
      return failed(locked.problem.c_str());
    }
    // No home at all: no folder either, and never a shared one such as /tmp/hitaki.
    ::unsetenv("HOME");
    const ProgramFolderChoice homeless = ChooseProgramFolder(share.path());
    return homeless.folder.empty() && !homeless.problem.empty() && !fs::exists("/tmp/hitaki/INC.INC");
  });
  EXPECT_TRUE(asExpected);
}

TEST(NothingLost, SettingsFileIsReplacedWholeOrNotAtAll) {
  test::ScratchFolder folder;
  std::string error;
  ASSERT_TRUE(SaveSettings(folder.path(), 1, "PIC16C74", "XT", error)) << error;
  const std::string saved = folder.Read("Disassembler.ini");

  // A save goes through a new file renamed over the old one: the old file's inode is never
  // written, and no temporary file stays behind.
  struct stat before {};
  ASSERT_EQ(::stat((folder.path() + "Disassembler.ini").c_str(), &before), 0);
  ASSERT_TRUE(SaveSettings(folder.path(), 0, "PIC16F84", "HS", error)) << error;
  struct stat after {};
  ASSERT_EQ(::stat((folder.path() + "Disassembler.ini").c_str(), &after), 0);
  EXPECT_NE(before.st_ino, after.st_ino);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder.path())) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".hidden", "Disassembler.ini"}));
  EXPECT_TRUE(IsHidden(folder.path(), "Disassembler.ini"));

  // A folder that cannot be written: the save fails with its reason and the file stays whole.
  ASSERT_TRUE(SaveSettings(folder.path(), 1, "PIC16C74", "XT", error)) << error;
  fs::permissions(folder.path(), fs::perms(0555));
  const bool failedAsExpected = AsUnprivilegedUser([&] {
    std::string reason;
    return !SaveSettings(folder.path(), 0, "PIC16F84", "LP", reason) && reason == "Permission denied" &&
           !WriteDefaultSettings(folder.path(), reason);
  });
  fs::permissions(folder.path(), fs::perms(0755));
  EXPECT_TRUE(failedAsExpected);
  EXPECT_EQ(folder.Read("Disassembler.ini"), saved);
  EXPECT_TRUE(IsHidden(folder.path(), "Disassembler.ini"));
}

TEST(NothingLost, ListingsAreReplacedOnlyWhenBothCanBe) {
  // Disassembler.asm cannot be created while Disassembler.opa could: neither is touched, and no
  // Disassembler.opa is left where none was.
  test::ScratchFolder work;
  work.Write("in.hex", SixWords("\r\n"));
  fs::create_directory(work.path() + "Disassembler.asm");
  test::ScratchFolder program;
  EXPECT_EQ(test::RunCommand({work.path() + "in.hex"}, program.path()).status, kExitFileError);
  EXPECT_FALSE(work.Exists("Disassembler.opa"));
  EXPECT_TRUE(fs::is_directory(work.path() + "Disassembler.asm"));
}

// --- No injection ---

// A name with a space, quotes, shell characters and control characters.
const std::string kHostile = "a b'c\"$(touch pwned);`touch pwned`|&>x\t\x01\x7F";

// The position of the first CR or LF that is not part of a CR LF, or npos.
std::size_t LoneLineEnd(const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) return i;
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) return i;
  }
  return std::string::npos;
}

TEST(NoInjection, NamesNeitherRunNorBreakTheListing) {
  test::ScratchFolder work;
  OpenTo(work, true);
  const std::string folder = work.path() + kHostile + "/";
  fs::create_directory(folder);
  const std::string input = folder + kHostile + ".hex";
  {
    std::ofstream(input, std::ios::binary) << SixWords("\r\n");
  }
  test::ScratchFolder program;
  program.Write("INC.INC", DefaultRegisterFileBytes());
  const std::string subtitle = "sub\r\ntitle \"$(touch pwned)\"\x1B[2J";
  const std::string include = "inc\nlude;touch pwned.inc\x7F";
  const std::vector<std::string> args = {"--subtitle", subtitle, "--include", include, input};

  auto expectIntact = [&](const CliResult& r) {
    ASSERT_EQ(r.status, kExitCompleted) << r.err;
    const std::string bytes = test::FromCp932(ReadWhole(folder + "Disassembler.asm"));
    EXPECT_EQ(LoneLineEnd(bytes), std::string::npos) << bytes;
    const std::vector<std::string> lines = test::SplitCrLf(bytes);
    const std::string shown = "a b'c\"$(touch pwned);`touch pwned`|&>x???";
    EXPECT_EQ(lines.at(5).substr(53), "\"<" + work.path() + shown + "/" + shown + ".hex>\"");
    EXPECT_EQ(lines.at(6).substr(53), "\"<sub??title \"$(touch pwned)\"?[2J>\"");
    EXPECT_EQ(lines.at(8).substr(53), "\"inc?lude;touch pwned.inc?\"");
    EXPECT_EQ(lines.at(9), "");
    EXPECT_TRUE(bytes.ends_with("END\r\n"));
  };

  CliResult r = test::RunCommand(args, program.path());
  expectIntact(r);
  // The process, given the same names as its arguments.
  fs::remove(folder + "Disassembler.asm");
  std::vector<std::string> processArgs = {"--register-file", program.path() + "INC.INC"};
  processArgs.insert(processArgs.end(), args.begin(), args.end());
  expectIntact(RunProcess(processArgs, work, false));

  // Nothing was run: no file of that name appeared anywhere near.
  for (const auto& entry : fs::recursive_directory_iterator(work.path())) {
    EXPECT_NE(entry.path().filename(), "pwned");
  }
  EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
}

}  // namespace
}  // namespace hitaki
