/*
 * Turns the constant option table kCliOptions into three things: the lookup of a typed option, the
 * help text, and a bash completion script. FindCliOption resolves short forms, long forms and
 * unambiguous beginnings of long names. CliOptionsHelp lays out each row against a fixed column.
 * CliCompletionScript writes one bash case arm for each option that takes a value, chosen by its
 * value kind. It uses kDeviceList as the fallback device names, and Words wraps long word lists.
 * Nothing is shared between calls.
 */
#include "cli_options.h"

#include "device_list.h"

namespace hitaki {

const CliOption* FindCliOption(std::string_view given) {
  // A short form is exactly "-" and one character other than "-", and a row whose shortName is 0
  // never matches it.
  if (given.size() == 2 && given[0] == '-' && given[1] != '-') {
    for (const CliOption& option : kCliOptions) {
      if (option.shortName != 0 && option.shortName == given[1]) return &option;
    }
    return nullptr;
  }
  // A bare "--" and anything not starting with "--" (such as "-dev") name nothing.
  if (!given.starts_with("--") || given.size() == 2) return nullptr;
  std::string_view name = given.substr(2);
  // "--dev=X" leaves "dev". Without '=', find gives npos and the whole name is kept.
  name = name.substr(0, name.find('='));
  const CliOption* begun = nullptr;
  int begunCount = 0;
  for (const CliOption& option : kCliOptions) {
    const std::string_view full = option.name;
    // An exact name wins even when it also begins a longer name.
    if (full == name) return &option;
    if (full.starts_with(name)) {
      begun = &option;
      ++begunCount;
    }
  }
  // "dev" begins only "device" and is taken. "e" begins both "encoding" and "exact-words" and
  // names nothing. "--=x" leaves an empty name, which every row begins, so it names nothing too.
  return begunCount == 1 ? begun : nullptr;
}

std::string CliOptionsHelp() {
  // The flag and its value fill a column of 23 characters; a longer one stands on a line of its own.
  constexpr std::size_t kColumn = 23;
  // Continuation lines start at column 25 (2 + 23) so that they line up under the help text.
  const std::string indent(2 + kColumn, ' ');
  std::string out;
  for (const CliOption& option : kCliOptions) {
    // "-h, --help" is 10 characters and gets 13 spaces of padding. "--import-registers HEADER" is
    // 25 characters, so its help starts on the next line.
    std::string flag = option.shortName != 0 ? std::string("-") + option.shortName + ", " : std::string();
    flag += std::string("--") + option.name;
    if (option.valueName) flag += std::string(" ") + option.valueName;
    out += "  " + flag;
    // A flag of exactly 23 characters also moves its help down, since no space would be left
    // between flag and text.
    if (flag.size() < kColumn) {
      out += std::string(kColumn - flag.size(), ' ');
    } else {
      out += "\n" + indent;
    }
    for (const char c : std::string_view(option.help)) {
      out += c;
      if (c == '\n') out += indent;
    }
    out += '\n';
  }
  return out;
}

namespace {

// The words of `values`, wrapped for the script.
std::string Words(std::string_view values) {
  // Words are taken between single spaces. An empty input gives an empty result, and the first
  // word is never preceded by a break, however long it is.
  std::string out;
  std::size_t lineLength = 0;
  std::size_t start = 0;
  while (start < values.size()) {
    std::size_t end = values.find(' ', start);
    if (end == std::string_view::npos) end = values.size();
    const std::string_view word = values.substr(start, end - start);
    if (!out.empty()) {
      // With lineLength 60, a 5-letter word gives 60 + 1 + 5 = 66 > 64, so it starts a new line.
      // The 16 spaces of indentation are not counted in the new line's length.
      if (lineLength + 1 + word.size() > 64) {
        out += "\n                ";
        lineLength = 0;
      } else {
        out += ' ';
        ++lineLength;
      }
    }
    out += word;
    lineLength += word.size();
    // At the last word, end equals the size, so start passes the end and the loop stops.
    start = end + 1;
  }
  return out;
}

}  // namespace

std::string CliCompletionScript() {
  std::string devices;
  for (const std::string_view device : kDeviceList) {
    if (!devices.empty()) devices += ' ';
    devices += device;
  }
  std::string flags;
  for (const CliOption& option : kCliOptions) {
    if (!flags.empty()) flags += ' ';
    flags += std::string("--") + option.name;
  }

  // With _init_completion -s, "--flag=value" is split, so $prev is the flag and $was_split is set.
  std::string out =
      "# bash completion for hitaki-cli                                   -*- shell-script -*-\n"
      "# Made by the build from hitaki-cli's option table.\n"
      "\n"
      "_hitaki_cli() {\n"
      "    local cur prev words cword\n"
      "    _init_completion -s || return\n"
      "\n"
      "    case $prev in\n";
  for (const CliOption& option : kCliOptions) {
    const std::string flag = std::string("--") + option.name;
    // A None option takes no value, so it has no arm, and its following word falls through to the
    // flag or file completion below.
    switch (option.value) {
      case CliValue::None:
        continue;
      case CliValue::Text:
        out += "        " + flag + ")\n            return\n            ;;\n";
        continue;
      case CliValue::Choice:
        // For example, --format offers "inhx8m inhx16 inhx32".
        out += "        " + flag + ")\n            COMPREPLY=($(compgen -W '" + Words(option.choices) +
               "' -- \"$cur\"))\n            return\n            ;;\n";
        continue;
      // The pattern allows a letter or digit and then up to kLongestDeviceName - 1 more
      // characters, so names of up to kLongestDeviceName characters pass.
      case CliValue::Device:
        // The devices that a run takes as they are: the register file's sections and gputils'
        // include files, as hitaki-cli itself lists them (with the register file and header folder
        // given on the line); the built-in list when it cannot be asked.
        out += "        " + flag +
               ")\n"
               "            local i devices asked=()\n"
               "            for ((i = 1; i < cword; i++)); do\n"
               "                case ${words[i]} in\n"
               "                    --register-file | --header-dir) asked+=(\"${words[i]}\" \"${words[i + 1]-}\") ;;\n"
               "                    --register-file=* | --header-dir=*) asked+=(\"${words[i]}\") ;;\n"
               "                esac\n"
               "            done\n"
               "            local name names=()\n"
               "            if devices=$(\"${words[0]}\" --list-devices \"${asked[@]}\" 2>/dev/null); then\n"
               "                mapfile -t names <<< \"$devices\"\n"
               "            else\n"
               "                names=(" + Words(devices) + ")\n"
               "            fi\n"
               "            # What the program printed is data, never handed to compgen -W, which would\n"
               "            # expand $(...) and backquotes in it: each line that is a device name and\n"
               "            # begins with what was typed is offered as it stands.\n"
               "            COMPREPLY=()\n"
               "            for name in \"${names[@]}\"; do\n"
               "                [[ $name =~ ^[A-Za-z0-9][A-Za-z0-9_-]{0," + std::to_string(kLongestDeviceName - 1) +
               "}$ && $name == \"$cur\"* ]] && COMPREPLY+=(\"$name\")\n"
               "            done\n"
               "            return\n"
               "            ;;\n";
        continue;
      case CliValue::Folder:
        out += "        " + flag + ")\n            _filedir -d\n            return\n            ;;\n";
        continue;
      case CliValue::File:
        out += "        " + flag + ")\n            _filedir\n            return\n            ;;\n";
        continue;
      case CliValue::Header:
        // The gputils folder is searched only when no local .inc file matched and nothing with a
        // slash was typed.
        out += "        " + flag +
               ")\n"
               "            _filedir inc\n"
               "            # Nothing here: offer the include files of gputils' header folder.\n"
               "            if [[ ${#COMPREPLY[@]} -eq 0 && $cur != */* && -d /usr/share/gputils/header ]]; then\n"
               "                COMPREPLY=($(compgen -f -X '!*.inc' -- \"/usr/share/gputils/header/$cur\"))\n"
               "            fi\n"
               "            return\n"
               "            ;;\n";
        continue;
    }
  }
  // A split "--flag=value" that no arm handled ends here. A word starting with "-" gets the long
  // flags, and any other word gets file names.
  out +=
      "    esac\n"
      "\n"
      "    [[ $was_split ]] && return\n"
      "\n"
      "    if [[ $cur == -* ]]; then\n"
      "        COMPREPLY=($(compgen -W '" +
      Words(flags) +
      "' -- \"$cur\"))\n"
      "        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace\n"
      "        return\n"
      "    fi\n"
      "\n"
      "    _filedir\n"
      "} &&\n"
      "    complete -F _hitaki_cli hitaki-cli\n";
  return out;
}

}  // namespace hitaki
