# Cross-building the 64-bit Windows module on Debian with MinGW-w64 (posix thread model).
#
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DPEMO_WINDOWS_DEPS=build/windows-deps/prefix
#
# PEMO_WINDOWS_DEPS is the prefix that scripts/windows-deps cross-builds SQLite, mbedTLS, libpng,
# libjpeg-turbo, googletest and Google Benchmark into.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PEMO_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PEMO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PEMO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${PEMO_MINGW_TRIPLE}-windres)
# The gcc- wrappers, so that archives of LTO objects get their symbol index.
set(CMAKE_AR ${PEMO_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${PEMO_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

# Try-compiles (and the libraries' own builds) must see the prefix too.
set(PEMO_WINDOWS_DEPS "" CACHE PATH "Prefix of the cross-built Windows libraries")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PEMO_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${PEMO_MINGW_TRIPLE})
if(PEMO_WINDOWS_DEPS)
    list(PREPEND CMAKE_FIND_ROOT_PATH "${PEMO_WINDOWS_DEPS}")
endif()
# Programs run on the build machine (juceaide among them); libraries and headers come only from
# the roots; CMake packages from both, since Debian's JUCE config lives on the build machine.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
list(APPEND CMAKE_PREFIX_PATH /usr/lib/x86_64-linux-gnu/cmake)

# Cross-built test programs run under Wine (only tests added as add_test(NAME x COMMAND target)).
find_program(PEMO_WINE wine)
if(PEMO_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${PEMO_WINE}")
endif()

# Everything statically: the module and the test programs import system DLLs only.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -Wl,--exclude-libs,ALL")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -Wl,--exclude-libs,ALL")
