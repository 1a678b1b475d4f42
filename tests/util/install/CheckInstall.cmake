# Installs liblumigrab_util into PREFIX, checks the installed files and the SONAME, checks
# that no internal symbol is exported, and builds and runs a program against the installation.
# Run by CTest; by hand:
#   cmake -D BUILD_DIR=build -D PREFIX=/tmp/lg-install -D CXX=c++ -D LIBDIR=lib
#         -D INCLUDEDIR=include -D SOVERSION=0 -D VERSION=0.4.0
#         -D CONSUMER=tests/util/install/Consumer.cpp -P tests/util/install/CheckInstall.cmake

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${status}):\n${out}${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${PREFIX})
foreach(component lumigrab_util lumigrab_util_dev)
  run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} --component ${component})
endforeach()

set(lib ${PREFIX}/${LIBDIR})
foreach(file
    ${lib}/liblumigrab_util.so.${VERSION}
    ${lib}/liblumigrab_util.so.${SOVERSION}
    ${lib}/liblumigrab_util.so
    ${lib}/pkgconfig/lumigrab-util.pc
    ${PREFIX}/${INCLUDEDIR}/lumigrab/util/Export.h
    ${PREFIX}/${INCLUDEDIR}/lumigrab/util/StringAndFilePro.h
    ${PREFIX}/${INCLUDEDIR}/lumigrab/util/RandomEx.h
    ${PREFIX}/${INCLUDEDIR}/lumigrab/util/DiagnosticLog.h
    ${PREFIX}/${INCLUDEDIR}/lumigrab/util/TextLog.h
    ${PREFIX}/${INCLUDEDIR}/lumigrab/util/TraceLogFolder.h)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
# Internal headers stay in the source tree.
file(GLOB installed_headers ${PREFIX}/${INCLUDEDIR}/lumigrab/util/*.h)
list(LENGTH installed_headers header_count)
if(NOT header_count EQUAL 6)
  message(FATAL_ERROR "unexpected headers installed: ${installed_headers}")
endif()

run(readelf -d ${lib}/liblumigrab_util.so.${VERSION})
if(NOT output MATCHES "\\(SONAME\\)[^\n]*\\[liblumigrab_util\\.so\\.${SOVERSION}\\]")
  message(FATAL_ERROR "wrong or missing SONAME:\n${output}")
endif()

run(nm -D -C --defined-only ${lib}/liblumigrab_util.so.${VERSION})
if(output MATCHES "lumigrab::(codepage|encoding|tea)::")
  message(FATAL_ERROR "internal symbols are exported:\n${output}")
endif()

run(${CXX} -std=c++17 -Wall -Wextra -Werror -I${PREFIX}/${INCLUDEDIR} ${CONSUMER}
    -L${lib} -llumigrab_util -Wl,-rpath,${lib} -o ${PREFIX}/consumer)
run(${PREFIX}/consumer)
message(STATUS "${output}")
