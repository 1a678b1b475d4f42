# OCR template files: the record reader bounded by the file size and both classifier loaders.
lumigrab_add_fuzzer(fuzz_ocr_template SOURCES ${CMAKE_CURRENT_LIST_DIR}/ocr_template_fuzz.cpp
                    LIBS lumigrab_recognition)
