#!/usr/bin/env python3
"""Writes registers/baseline_devices.h, the table of the baseline (12-bit) devices, from gputils'
own device data on this machine: `gpasm -s12` (program size, ID words, data flash, banks, class)
and each part's header in /usr/share/gputils/header (its __CONFIG symbols); the parts that gpasm
lists without that data, from their linker scripts in /usr/share/gputils/lkr.

    python3 scripts/baseline_devices.py > registers/baseline_devices.h
"""
import re
import subprocess
import sys

HEADERS = "/usr/share/gputils/header/"
LKR = "/usr/share/gputils/lkr/"


def blocks():
    text = subprocess.run(["gpasm", "-s12"], capture_output=True, text=True, check=True).stdout
    for block in text.split("\n\n"):
        fields = {}
        for line in block.splitlines():
            if ":" in line and not line.startswith(" "):
                key, value = line.split(":", 1)
                fields[key.strip()] = value.strip()
        names = fields.get("Names", "")
        if names.startswith("pic"):
            yield fields
        elif names.startswith("mcv"):
            # The MCV parts, which gputils names without the family letters and whose headers
            # (pmcv08a.inc) the device data does not name: the name the header's file gives.
            fields["Header File"] = "p" + names.split(",")[0] + ".inc"
            fields["Names"] = "pic" + names
            yield fields


def lkr_devices(known):
    """The parts that `gpasm -l12` lists without device data (no header either) but with a linker
    script: their program memory and ID words from the script, no __CONFIG symbols."""
    names = subprocess.run(["gpasm", "-l12"], capture_output=True, text=True, check=True).stdout.split()
    for name in names:
        if not name.startswith("p") or name[1:].upper() in known:
            continue
        try:
            with open(LKR + name[1:] + "_g.lkr") as f:
                script = f.read()
        except OSError:
            continue
        pages = re.findall(r"CODEPAGE\s+NAME=page\d*\s+START=(0x[0-9A-Fa-f]+)\s+END=(0x[0-9A-Fa-f]+)", script)
        ids = re.search(r"NAME=.idlocs\s+START=(0x[0-9A-Fa-f]+)", script)
        ram = max(int(end, 16) for end in re.findall(r"DATABANK.*END=(0x[0-9A-Fa-f]+)", script))
        words = max(int(end, 16) for _, end in pages) + 1
        yield name[1:].upper(), words, int(ids.group(1), 16), (0, 0), ram // 0x20 + 1, False, name[1:] + "_g.lkr"


def config_symbols(header):
    """The header's __CONFIG symbols of the word at FFF, in the header's order."""
    symbols = []
    inside = False
    with open(HEADERS + header, encoding="latin-1") as f:
        for line in f:
            if "CONFIG Options" in line:
                inside = True
                continue
            if inside and "IDLOC" in line:
                break
            m = re.match(r"\s*(_\w+)\s+EQU\s+H'([0-9A-Fa-f]+)'", line)
            if inside and m:
                symbols.append((m.group(1), int(m.group(2), 16)))
    return symbols


def groups(symbols):
    """The symbols in groups of one setting each: symbols that clear a common bit are of one group;
    a symbol that clears no bit (the erased value of its setting) joins the group whose names share
    the longest beginning or end with its name, or, sharing none, the group of the other such
    symbols."""
    cleared = {name: ~value & 0xFFF for name, value in symbols}
    group_of = {}
    masks = []
    for name, _ in symbols:
        if cleared[name] == 0:
            continue
        hit = [g for g, m in enumerate(masks) if m & cleared[name]]
        if not hit:
            masks.append(cleared[name])
            group_of[name] = len(masks) - 1
            continue
        g = hit[0]
        for other in hit[1:]:
            masks[g] |= masks[other]
            masks[other] = 0
            for n, og in group_of.items():
                if og == other:
                    group_of[n] = g
        masks[g] |= cleared[name]
        group_of[name] = g

    def shared(a, b):
        start = 0
        while start < min(len(a), len(b)) and a[start] == b[start]:
            start += 1
        end = 0
        while end < min(len(a), len(b)) and a[-1 - end] == b[-1 - end]:
            end += 1
        return max(start, end)

    for name, _ in symbols:
        if cleared[name] != 0:
            continue
        best = max(((shared(name, n), g) for n, g in group_of.items() if cleared[n] != 0), default=(0, None))
        if best[1] is None or best[0] < 3:
            # A setting with one option only (_OSC_IntRC of the PIC10F200): a group of its own,
            # shared with its other names.
            masks.append(0)
            best = (0, ("alone", len(masks) - 1))
            orphan = next((g for n, g in group_of.items() if cleared[n] == 0 and isinstance(g, tuple)), None)
            if orphan is not None:
                best = (0, orphan)
        group_of[name] = best[1]
    order = []
    for name, _ in symbols:
        if group_of[name] not in order:
            order.append(group_of[name])
    return [(name, value, order.index(group_of[name])) for name, value in symbols]


def main():
    devices = []
    configs = {}
    for f in blocks():
        name = f["Names"].split(",")[0][3:].upper()
        words = int(f["Program Size"].split()[0])
        id_first = int(f["Idlocs Range"].split()[0], 16)
        flash = (0, 0)
        if "EEPROM Range" in f:
            first, _, last = f["EEPROM Range"].split()
            flash = (int(first, 16), int(last, 16))
        banks = int(f["Bank Number"])
        movlb = f["Class"] == "PIC12E"
        symbols = tuple(groups(config_symbols(f["Header File"])))
        config = configs.setdefault(symbols, f"kConfig{len(configs)}")
        devices.append((name, words, id_first, flash, banks, movlb, config, f["Header File"]))
    for name, words, id_first, flash, banks, movlb, script in lkr_devices({d[0] for d in devices}):
        devices.append((name, words, id_first, flash, banks, movlb, "{}", script))

    print("""// The baseline (12-bit) devices that gputils knows: program memory, ID words, data flash, register
// banks, and the __CONFIG symbols of each part's header. Written by scripts/baseline_devices.py
// from gputils 1.4's own device data on the build machine (`gpasm -s12`, and the "CONFIG Options"
// of /usr/share/gputils/header/*.inc; the MCV parts' headers by their names; for the three parts without either, their linker scripts in
// /usr/share/gputils/lkr); run it again rather than edit by hand.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "ascii_case.h"

namespace hitaki {

// One __CONFIG symbol of a header, and the setting it chooses among: the symbols of a group clear
// bits of one setting, and a line names one of each group.
struct BaselineConfigSymbol {
  std::string_view name;
  std::uint16_t value;
  std::uint8_t group;
};

struct BaselineDevice {
  std::string_view name;         // the device name from its 4th character ("16F57")
  std::uint16_t programWords;    // program memory 0000 up to programWords - 1
  std::uint16_t idFirst;         // the 4 ID words from here
  std::uint16_t dataFlashFirst;  // data flash, or 0 and 0 for none
  std::uint16_t dataFlashLast;
  std::uint8_t banks;            // register banks of 32 addresses
  bool movlb;                    // MOVLB, RETURN and RETFIE, and the bank in BSR
  std::span<const BaselineConfigSymbol> config;  // empty: no symbols (the generic PIC16C5x)
};

// The configuration word's address on every baseline part.
inline constexpr std::uint16_t kBaselineConfigAddress = 0x0FFF;
""")
    for symbols, config in configs.items():
        print(f"inline constexpr BaselineConfigSymbol {config}[] = {{")
        for name, value, group in symbols:
            print(f'    {{"{name}", 0x{value:04X}, {group}}},')
        print("};")
    print()
    print("inline constexpr BaselineDevice kBaselineDevices[] = {")
    for name, words, id_first, flash, banks, movlb, config, header in devices:
        print(f'    {{"{name}", {words}, 0x{id_first:04X}, 0x{flash[0]:04X}, 0x{flash[1]:04X}, {banks}, '
              f'{"true" if movlb else "false"}, {config}}},  // {header}')
    print("    // The device list's \"PIC16C5x\": the family's largest memory, the PIC16C57's (2K words, 4")
    print("    // banks); p16c5x.inc defines no symbols for the generic name, so its word is written as a value.")
    print('    {"16C5x", 2048, 0x0800, 0x0000, 0x0000, 4, false, {}},')
    print("};")
    print("""
// A device name without its three letters of family ("PIC16F57" gives "16F57"), as the register
// file's sections and the device tables read it; empty for a shorter name.
constexpr std::string_view PartNumber(std::string_view deviceName) {
  return deviceName.size() < 3 ? std::string_view{} : deviceName.substr(3);
}

// The entry of `deviceName`, read from its 4th character on, in any case ("PIC16C5X" as gputils
// spells the generic part, "pic16f57"), or nullptr.
constexpr const BaselineDevice* FindBaselineDevice(std::string_view deviceName) {
  if (deviceName.size() < 3) return nullptr;
  for (const BaselineDevice& d : kBaselineDevices) {
    if (EqualsIgnoringAsciiCase(d.name, PartNumber(deviceName))) return &d;
  }
  return nullptr;
}

}  // namespace hitaki""")


main()
