# Cross-builds c2e for 64-bit Windows with Debian's mingw-w64 compilers.
#
# Example: cmake -S . -B build/windows \
#            -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# scripts/windows.sh does this, then runs the tests under Wine.
#
# The programs are linked statically (libstdc++, libgcc, winpthread), so a
# copied .exe starts on a Windows machine without any DLL beside it. Tests run
# under Wine through CMAKE_CROSSCOMPILING_EMULATOR, in a prefix of the build's
# own (C2E_WINEPREFIX), so that ctest neither touches ~/.wine nor depends on it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(c2e_mingw_triplet x86_64-w64-mingw32)
# The posix flavour has std::thread and std::mutex built in; the win32 one
# is the fallback where only it is installed.
find_program(c2e_mingw_cxx NAMES ${c2e_mingw_triplet}-g++-posix ${c2e_mingw_triplet}-g++-win32
                                  ${c2e_mingw_triplet}-g++ REQUIRED)
set(CMAKE_CXX_COMPILER ${c2e_mingw_cxx})
string(REGEX REPLACE "g\\+\\+(-[a-z0-9]+)?$" "gcc\\1" c2e_mingw_cc "${c2e_mingw_cxx}")
if(EXISTS ${c2e_mingw_cc})
  set(CMAKE_C_COMPILER ${c2e_mingw_cc})
endif()
set(CMAKE_RC_COMPILER ${c2e_mingw_triplet}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${c2e_mingw_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# GCC 12 warns falsely (-Wrestrict) where optimised code joins a literal and a
# std::string (GCC bug 105651, fixed in 13); Debian's mingw-w64 is GCC 12.
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")

set(C2E_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH
    "Wine prefix in which ctest runs the Windows programs")
find_program(c2e_wine NAMES wine wine64 wine-stable)
if(c2e_wine)
  # "env" sets the prefix for every test; WINEDEBUG=-all keeps Wine's own
  # diagnostics out of the output the tests compare.
  set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${C2E_WINEPREFIX} WINEDEBUG=-all
      ${c2e_wine})
endif()
