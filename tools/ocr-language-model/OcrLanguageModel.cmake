# The OCR decoder's Chinese character bigram model, made from jieba's word list at build time
# and put (and installed) beside the template. Without the word list the build goes on without
# the model, and the engine reads as it does without one.
add_executable(lumigrab-make-ocr-language-model ${CMAKE_CURRENT_LIST_DIR}/MakeOcrLanguageModel.cpp)
target_link_libraries(lumigrab-make-ocr-language-model PRIVATE lumigrab_recognition)

set(OCR_WORD_LIST /usr/lib/python3/dist-packages/jieba/dict.txt CACHE FILEPATH
    "Word list (lines: word frequency tag) the OCR language model is counted from")
if(EXISTS ${OCR_WORD_LIST})
  set(ocr_language_model ${CMAKE_BINARY_DIR}/src/cli/OCR_LM_zh.dat)
  set(ocr_language_model_desktop ${CMAKE_BINARY_DIR}/OCR_LM_zh.dat)
  add_custom_command(OUTPUT ${ocr_language_model} ${ocr_language_model_desktop}
    COMMAND lumigrab-make-ocr-language-model ${OCR_WORD_LIST} ${ocr_language_model}
    COMMAND ${CMAKE_COMMAND} -E copy ${ocr_language_model} ${ocr_language_model_desktop}
    DEPENDS lumigrab-make-ocr-language-model ${OCR_WORD_LIST}
    COMMENT "Counting the OCR language model")
  add_custom_target(ocr_language_model ALL
                    DEPENDS ${ocr_language_model} ${ocr_language_model_desktop})
  install(FILES ${ocr_language_model} DESTINATION ${CMAKE_INSTALL_DATADIR}/lumigrab)
else()
  message(WARNING "${OCR_WORD_LIST} not found (Debian package python3-jieba): "
                  "the OCR engine is built without its Chinese language model")
endif()
