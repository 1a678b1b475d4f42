# Sanitizer builds: LUMIGRAB_SANITIZE="address;undefined" (CI) or "thread" (frame tests).
if(LUMIGRAB_SANITIZE)
  foreach(san IN LISTS LUMIGRAB_SANITIZE)
    add_compile_options(-fsanitize=${san})
    add_link_options(-fsanitize=${san})
  endforeach()
  add_compile_options(-fno-omit-frame-pointer -fno-sanitize-recover=undefined)
endif()

if(LUMIGRAB_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "LUMIGRAB_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  # Instrument every library for coverage; only the fuzz targets link the libFuzzer main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
