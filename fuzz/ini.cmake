# The Sys.ini parser and the reading of legacy files and path values on arbitrary bytes. Built
# from the parser's own sources rather than the whole core library, so the target builds
# quickly and its coverage stays on the parser; the code-page conversions come from
# liblumigrab_util.
lumigrab_add_fuzzer(fuzz_ini
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_ini.cpp
          ${LUMIGRAB_SOURCE_ROOT}/app/IniDocument.cpp
          ${LUMIGRAB_SOURCE_ROOT}/app/IniFileEncoding.cpp
          ${LUMIGRAB_SOURCE_ROOT}/app/LeadingNumber.cpp
          ${LUMIGRAB_SOURCE_ROOT}/app/Utf8Text.cpp
  LIBS lumigrab_util)
target_include_directories(fuzz_ini PRIVATE ${LUMIGRAB_SOURCE_ROOT})
