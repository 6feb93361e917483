# Cross-compiles the Windows build with mingw-w64 (x86-64) and runs its programs under Wine:
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# The -posix compilers, since GCC 12's win32 thread model has no std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(PLDADD_MINGW_PREFIX x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${PLDADD_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PLDADD_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${PLDADD_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${PLDADD_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc, libstdc++ and the threads library linked in, so that the programs and the
# administration library need only the system's own DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# The 64-bit loader itself: the "wine" launcher insists on a 32-bit Wine as well. Programs run in
# a Wine prefix of the build's own, made on the first run, without Wine's messages and without
# the .NET and HTML engines that Wine would offer to install.
find_program(PLDADD_WINE NAMES wine64 wine PATHS /usr/lib/wine /usr/lib/wine-stable REQUIRED)
set(PLDADD_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH "The Wine prefix the Windows programs run in")
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env WINEPREFIX=${PLDADD_WINEPREFIX} WINEDEBUG=-all
    WINEDLLOVERRIDES=mscoree,mshtml= ${PLDADD_WINE})

# ccache serves this build too when it is installed.
find_program(PLDADD_CCACHE ccache)
if(PLDADD_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${PLDADD_CCACHE} CACHE STRING "")
  set(CMAKE_CXX_COMPILER_LAUNCHER ${PLDADD_CCACHE} CACHE STRING "")
endif()
