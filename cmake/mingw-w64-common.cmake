# What both Windows toolchains share: MinGW-w64's posix thread model (for
# std::thread and std::mutex), the tools of QMEL_MINGW_TRIPLE, and a program
# linked statically, which needs no DLL beside the system's own.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${QMEL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QMEL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QMEL_MINGW_TRIPLE}-windres)
set(CMAKE_OBJCOPY ${QMEL_MINGW_TRIPLE}-objcopy CACHE FILEPATH "")
set(CMAKE_STRIP ${QMEL_MINGW_TRIPLE}-strip CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${QMEL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libstdc++, libgcc and winpthread go into the program itself.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
