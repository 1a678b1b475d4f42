# The OCR engine's English word list file.
lumigrab_add_fuzzer(fuzz_ocr_word_list
                    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ocr_word_list_fuzz.cpp
                    LIBS lumigrab_recognition)
