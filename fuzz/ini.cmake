# The Sys.ini parser on arbitrary bytes. Built from the parser's own sources rather than the
# whole core library, so the target builds quickly and its coverage stays on the parser.
lumigrab_add_fuzzer(fuzz_ini
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_ini.cpp
          ${LUMIGRAB_SOURCE_ROOT}/app/IniDocument.cpp
          ${LUMIGRAB_SOURCE_ROOT}/app/LeadingNumber.cpp)
target_include_directories(fuzz_ini PRIVATE ${LUMIGRAB_SOURCE_ROOT})
