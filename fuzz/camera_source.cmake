# Camera source texts from the command line and the desktop program's settings.
lumigrab_add_fuzzer(fuzz_camera_source SOURCES ${CMAKE_CURRENT_LIST_DIR}/camera_source_fuzz.cpp
                    LIBS lumigrab_camera)
