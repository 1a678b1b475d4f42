# Image files given to any command: format sniffing by content, header reading under the pixel
# limit, and the decoders behind them (libjpeg, giflib, the TGA reader, OpenCV's), on arbitrary
# bytes.
lumigrab_add_fuzzer(fuzz_image_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/image_file_fuzz.cpp
                    LIBS lumigrab_imaging)
