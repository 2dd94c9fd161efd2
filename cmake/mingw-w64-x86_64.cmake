# Cross-builds the 64-bit Windows program on Debian with MinGW-w64.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QMEL_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
