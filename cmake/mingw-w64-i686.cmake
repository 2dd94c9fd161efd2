# Cross-builds the 32-bit Windows program on Debian with MinGW-w64, for
# 32-bit Windows.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(QMEL_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
