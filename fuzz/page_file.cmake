# Page files given to the PDF builder: content sniffing, the JPEG marker walk, the one-bit TIFF
# reader, the Group 4 encoder and the decoders behind them, on arbitrary bytes.
lumigrab_add_fuzzer(fuzz_page_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/page_file_fuzz.cpp
                    LIBS lumigrab_output)
