# Cross-building for 64-bit Windows with Debian's mingw-w64 (scripts/windows.sh).
# The static libraries the programs link (SDL2, zlib, libpng, giflib,
# libdeflate) are looked up only under ZEP_WIN_DEPS, the cache the script
# builds them into, and the compiler's own Windows tree.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZEP_MINGW x86_64-w64-mingw32)
# The posix flavour: its C++ library has std::thread.
set(CMAKE_C_COMPILER ${ZEP_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZEP_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${ZEP_MINGW}-windres)
set(CMAKE_AR ${ZEP_MINGW}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${ZEP_MINGW}-gcc-ranlib-posix CACHE FILEPATH "")
if(NOT DEFINED ZEP_WIN_DEPS AND DEFINED ENV{ZEP_WIN_DEPS})
  set(ZEP_WIN_DEPS $ENV{ZEP_WIN_DEPS})
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${ZEP_MINGW} ${ZEP_WIN_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
