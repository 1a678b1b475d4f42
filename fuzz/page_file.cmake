# Page files given to the PDF builder: content sniffing, the one-bit TIFF reader, libharu's
# JPEG header parser and the decoders behind them, on arbitrary bytes.
lumigrab_add_fuzzer(fuzz_page_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/page_file_fuzz.cpp
                    LIBS lumigrab_output)
