# Cross-compiling for 64-bit Windows with mingw-w64, the programs linked
# statically so that wine runs them without the compiler's DLLs.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64-shared.cmake)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
