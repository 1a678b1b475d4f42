# The OCR template trainer is a project of its own (ExternalProject), so it
# is built optimised and without sanitizers in every preset; the build runs it once and puts
# "OCR_RLDA_LN_Gra.tpl" beside lumigrab-cli and the desktop program (and installs it in the
# data folder).
include(ExternalProject)

set(trainer_dir ${CMAKE_CURRENT_BINARY_DIR}/ocr-trainer)
set(trainer ${trainer_dir}/lumigrab-ocr-trainer)
set(trainer_args -G ${CMAKE_GENERATOR} -DCMAKE_BUILD_TYPE=Release
                 -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER})
if(CMAKE_CXX_COMPILER_LAUNCHER)
  list(APPEND trainer_args -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER})
endif()
ExternalProject_Add(ocr_trainer
  SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}
  BINARY_DIR ${trainer_dir}
  CMAKE_ARGS ${trainer_args}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${trainer}
  USES_TERMINAL_BUILD ON)

# Trained again only when the trainer changes; a template made by an identical trainer in any
# build tree is reused from the user's cache folder.
set(ocr_template ${CMAKE_BINARY_DIR}/src/cli/OCR_RLDA_LN_Gra.tpl)
set(ocr_template_desktop ${CMAKE_BINARY_DIR}/OCR_RLDA_LN_Gra.tpl)
add_custom_command(OUTPUT ${ocr_template} ${ocr_template_desktop}
  COMMAND ${CMAKE_COMMAND} -DTRAINER=${trainer} -DOUTPUT=${ocr_template}
          -P ${CMAKE_CURRENT_LIST_DIR}/TrainCached.cmake
  COMMAND ${CMAKE_COMMAND} -E copy ${ocr_template} ${ocr_template_desktop}
  DEPENDS ocr_trainer ${trainer} ${CMAKE_CURRENT_LIST_DIR}/TrainCached.cmake
  COMMENT "Training the OCR template (a few minutes on two cores)"
  USES_TERMINAL)
add_custom_target(ocr_template ALL DEPENDS ${ocr_template} ${ocr_template_desktop})
install(FILES ${ocr_template} DESTINATION ${CMAKE_INSTALL_DATADIR}/lumigrab)
