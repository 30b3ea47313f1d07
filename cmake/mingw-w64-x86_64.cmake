# Cross-compiling the Windows x64 host from Debian with mingw-w64 (GCC, POSIX thread model).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triplet}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes and winpthreads linked in: the program ships as one executable beside
# the WebView2 loader, with nothing of mingw to install.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# mingw's static runtime libraries carry debug sections: without -s they double the executable.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")

# Cross-built test programs run under Wine's 64-bit loader.
find_program(DOSIRIS_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(DOSIRIS_WINE64 NAMES wine64 wine)
if(DOSIRIS_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${DOSIRIS_WINE64})
endif()
