# Cross build of the Windows program with Debian's mingw-w64 (g++-mingw-w64-x86-64-posix): one
# static .exe that needs no DLL beyond Windows' own, with its tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triplet}-windres)

# The toolchain's own tree, and the libraries cross-built for this build (see below).
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triplet} ${CMAKE_BINARY_DIR}/windows-libs)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc, libstdc++ and winpthread linked in statically into every .exe. The program itself links
# with -municode (its entry is wmain, see CMakeLists.txt); the test executables keep GoogleTest's main.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test discovery and ctest run the .exe files through Wine, in a private prefix under the build
# folder, without a display and without Wine's debug chatter (scripts/wine-run).
get_filename_component(vellumtide_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${vellumtide_root}/scripts/wine-run;${CMAKE_BINARY_DIR}")

# Libraries cross-built under the build folder (libyaml, by scripts/build-windows-libyaml) are
# found by pkg-config there and nowhere else. Checks made while configuring run in folders of
# their own and leave this alone.
get_property(vellumtide_in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
if(NOT vellumtide_in_try_compile)
  set(ENV{PKG_CONFIG_LIBDIR} "${CMAKE_BINARY_DIR}/windows-libs/lib/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
