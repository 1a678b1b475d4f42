# The English word list the OCR engine checks Latin words against, "OCR_WORDS_en.txt": made at
# build time from the system's word list (Debian package wamerican) and put beside
# lumigrab-cli and the desktop program (and installed in the data folder) like the template.
# Without the system list the build goes on without it; the engine reads without one.
set(ocr_words_source /usr/share/dict/american-english)
if(NOT EXISTS ${ocr_words_source})
  message(STATUS "No ${ocr_words_source} (package wamerican): OCR without a word list")
  return()
endif()
set(ocr_words ${CMAKE_BINARY_DIR}/src/cli/OCR_WORDS_en.txt)
set(ocr_words_desktop ${CMAKE_BINARY_DIR}/OCR_WORDS_en.txt)
add_custom_command(OUTPUT ${ocr_words} ${ocr_words_desktop}
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${ocr_words_source} -DOUTPUT=${ocr_words}
          -P ${CMAKE_CURRENT_LIST_DIR}/MakeWordList.cmake
  COMMAND ${CMAKE_COMMAND} -E copy ${ocr_words} ${ocr_words_desktop}
  DEPENDS ${ocr_words_source} ${CMAKE_CURRENT_LIST_DIR}/MakeWordList.cmake
  COMMENT "Writing the OCR word list")
add_custom_target(ocr_words ALL DEPENDS ${ocr_words} ${ocr_words_desktop})
install(FILES ${ocr_words} DESTINATION ${CMAKE_INSTALL_DATADIR}/lumigrab)
