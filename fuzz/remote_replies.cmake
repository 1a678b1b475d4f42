# The camera server's JSON replies and requests, and the base64 pictures inside them.
lumigrab_add_fuzzer(fuzz_remote_replies SOURCES ${CMAKE_CURRENT_LIST_DIR}/remote_replies_fuzz.cpp
                    LIBS lumigrab_camera)
