# Cross-builds the 32-bit Windows program on Debian with MinGW-w64 (the posix
# thread model, for std::thread and std::mutex), for 32-bit Windows. As the
# 64-bit build, everything is linked statically.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(QMEL_MINGW_TRIPLE i686-w64-mingw32)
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
