# Barcode texts are whatever bytes were printed: their JSON form and their line form for
# lumigrab-cli barcode, on arbitrary bytes.
lumigrab_add_fuzzer(fuzz_barcode_text SOURCES ${CMAKE_CURRENT_LIST_DIR}/barcode_text_fuzz.cpp
                    LIBS lumigrab_cli lumigrab_recognition)
