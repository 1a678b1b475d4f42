# Every dependency comes from a Debian package listed in scripts/install-deps.sh.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(OpenCV REQUIRED COMPONENTS core imgproc imgcodecs objdetect)
# Debian 12 has no CMake package for Iconv in glibc; glibc provides iconv itself.
find_package(JPEG REQUIRED)
find_package(TIFF REQUIRED)
find_package(PNG REQUIRED)
find_package(GIF REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
find_package(Iconv)
# The main controller uses QtCore (objects, signals, the event loop); never widgets.
find_package(Qt6 REQUIRED COMPONENTS Core)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)
pkg_check_modules(IMAGEQUANT REQUIRED IMPORTED_TARGET imagequant)
pkg_check_modules(ZBAR REQUIRED IMPORTED_TARGET zbar)
pkg_check_modules(ZXING REQUIRED IMPORTED_TARGET zxing)

# libharu ships no CMake or pkg-config file on Debian 12.
find_path(HPDF_INCLUDE_DIR hpdf.h REQUIRED)
find_library(HPDF_LIBRARY hpdf REQUIRED)
add_library(Hpdf::hpdf UNKNOWN IMPORTED)
set_target_properties(Hpdf::hpdf PROPERTIES IMPORTED_LOCATION ${HPDF_LIBRARY}
                      INTERFACE_INCLUDE_DIRECTORIES ${HPDF_INCLUDE_DIR})

if(LUMIGRAB_BUILD_TESTS)
  find_package(GTest REQUIRED)
  # The recognition tests draw their barcodes with libzint, which ships no CMake or
  # pkg-config file on Debian 12.
  find_path(ZINT_INCLUDE_DIR zint.h REQUIRED)
  find_library(ZINT_LIBRARY zint REQUIRED)
  add_library(Zint::zint UNKNOWN IMPORTED)
  set_target_properties(Zint::zint PROPERTIES IMPORTED_LOCATION ${ZINT_LIBRARY}
                        INTERFACE_INCLUDE_DIRECTORIES ${ZINT_INCLUDE_DIR})
endif()
if(LUMIGRAB_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

# The desktop program's widgets; QtTest for their tests and the window benchmark.
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Multimedia PrintSupport)
if(LUMIGRAB_BUILD_TESTS OR LUMIGRAB_BUILD_BENCH)
  find_package(Qt6 REQUIRED COMPONENTS Test)
endif()
