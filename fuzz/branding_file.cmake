# The branding file reader on arbitrary bytes, built from its own source and OpenCV.
lumigrab_add_fuzzer(fuzz_branding_file
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/branding_file_fuzz.cpp
          ${LUMIGRAB_SOURCE_ROOT}/app/Branding.cpp
  LIBS ${OpenCV_LIBS})
target_include_directories(fuzz_branding_file PRIVATE ${LUMIGRAB_SOURCE_ROOT})
