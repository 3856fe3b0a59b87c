# Cross-compiling for 64-bit Windows with MinGW-w64 (Debian's
# g++-mingw-w64-x86-64-posix: the posix thread model gives std::thread).
#
#   cmake -S . -B build-win64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
#         -DTARNEL_BUILD_UI=OFF -DCMAKE_PREFIX_PATH=$HOME/.cache/tarnel-win64/prefix
#
# The libraries (zlib, libpng, libjpeg-turbo, OpenJPEG, giflib, GoogleTest) come from
# CMAKE_PREFIX_PATH, as built by scripts/build-windows-deps.sh. Programs are
# linked statically, the compiler's runtime included, so that an .exe runs
# alone. Test programs run under wine through scripts/wine-run.sh.
#
# The editor builds against Qt for Windows (scripts/build-windows-qt.sh)
# through Qt's qt-cmake, which loads this file after its own:
#
#   $qt/bin/qt-cmake -S . -B build-win64-ui -G Ninja \
#         -DQT_CHAINLOAD_TOOLCHAIN_FILE=$PWD/cmake/mingw-w64.cmake -DCMAKE_PREFIX_PATH=$deps
#
# There the programs use the compiler's runtime DLLs, as Qt's own DLLs do, so
# that a process holds one C++ runtime.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TARNEL_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TARNEL_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TARNEL_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TARNEL_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TARNEL_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The prefix the libraries are installed to counts as a root too, so that
# the ONLY modes above find them there.
list(APPEND CMAKE_FIND_ROOT_PATH ${CMAKE_PREFIX_PATH})

# Windows 10 APIs (GetActiveProcessorCount and the like are older still).
set(CMAKE_C_FLAGS_INIT "-D_WIN32_WINNT=0x0A00")
set(CMAKE_CXX_FLAGS_INIT "-D_WIN32_WINNT=0x0A00")
if(NOT QT_CHAINLOAD_TOOLCHAIN_FILE)
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
endif()

# try_run, gtest_discover_tests and ctest start Windows programs through wine.
get_filename_component(_tarnel_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${_tarnel_root}/scripts/wine-run.sh")
# Listing a test program's cases happens when ctest runs, not at every link,
# so that building does not need wine.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
