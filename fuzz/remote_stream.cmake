# The remote camera's multipart stream, cut into receives of fuzzed sizes.
lumigrab_add_fuzzer(fuzz_remote_stream SOURCES ${CMAKE_CURRENT_LIST_DIR}/remote_stream_fuzz.cpp
                    LIBS lumigrab_camera)
