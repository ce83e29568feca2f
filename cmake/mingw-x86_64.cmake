# Cross build for 64-bit Windows; its tests run in a 64-bit wine prefix
# (wine64 must be installed beside wine: the loader hands 64-bit programs
# to it).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TOOLCHAIN_PREFIX x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
