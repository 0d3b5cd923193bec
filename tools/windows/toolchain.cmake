# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the posix
# thread model, which C++'s std::thread and std::atomic need).
#   cmake -DCMAKE_TOOLCHAIN_FILE=tools/windows/toolchain.cmake ...
# ZK_WINDOWS_PREFIX names the folder of the libraries cross-built for it
# (tools/windows/build.sh fills it); find_package and pkg-config look there
# and nowhere on the build machine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_ASM_NASM_COMPILER nasm)

set(ZK_WINDOWS_PREFIX "" CACHE PATH "The cross-built libraries")
set(CMAKE_FIND_ROOT_PATH /usr/${triple} ${ZK_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
if(ZK_WINDOWS_PREFIX)
  set(ENV{PKG_CONFIG_LIBDIR} ${ZK_WINDOWS_PREFIX}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
if(ZK_WINDOWS_PREFIX)
  # The production includes <SDL/SDL.h> and <jpeglib.h> from there.
  include_directories(SYSTEM ${ZK_WINDOWS_PREFIX}/include)
endif()

# The C and C++ runtimes and the threads under std::thread go into each
# program, so that nothing but SDL.dll and Windows' own DLLs is needed beside
# it. winpthread is taken whole: the C++ runtime, linked after the program's
# own objects, refers to it too.
set(CMAKE_EXE_LINKER_FLAGS_INIT
  "-static-libgcc -static-libstdc++ -Wl,-Bstatic,--whole-archive -lwinpthread -Wl,--no-whole-archive,-Bdynamic")
# The test programs are run under Wine by tests/windows, not at build time.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
