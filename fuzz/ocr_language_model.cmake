# The OCR engine's Chinese language model file, bounded by its size.
lumigrab_add_fuzzer(fuzz_ocr_language_model
                    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ocr_language_model_fuzz.cpp
                    LIBS lumigrab_recognition)
