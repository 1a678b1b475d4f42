# Text that reaches liblumigrab_util from outside: code-page detection and conversion, hex
# cipher text, splitting and file names.
lumigrab_add_fuzzer(fuzz_util_text SOURCES ${CMAKE_CURRENT_LIST_DIR}/util_text_fuzz.cpp
                    LIBS lumigrab_util)
