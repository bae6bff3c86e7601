# The fuzz targets; each has its seed corpus in fuzz/corpus/NAME and the inputs of the crashes it
# found in fuzz/regressions/NAME. Sourced by run.sh and replay.sh.
HITAKI_FUZZ_TARGETS=(hex_inhx8m hex_inhx16 hex_picee register_file settings_file cli header_import)
