# Included from src/CMakeLists.txt: how the program is built and linked so
# that it starts in little memory (bench/README.md, startup, has the
# figures). The kernel maps a program's code and read-only data in blocks of
# up to 64 KiB around each page first touched, so what the start-up costs is
# how many blocks it touches, not how many bytes it runs.

include(CheckLinkerFlag)

# dozovu_lean_link(TARGET): links TARGET (the program)
# - without the functions and data nothing calls or reads (the objects are
#   compiled with -ffunction-sections -fdata-sections, see the root
#   CMakeLists.txt);
# - with the code that runs up to the first screen gathered at the front of
#   the code (startup-order.ld), instead of spread over the whole binary;
# - with its relative relocations packed (DT_RELR, glibc 2.36): a table
#   of a few hundred bytes for the loader to read instead of 80 kB.
function(dozovu_lean_link target)
  target_link_options(${target} PRIVATE -Wl,--gc-sections)
  check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" DOZOVU_LINKER_PACKS_RELOCS)
  if(DOZOVU_LINKER_PACKS_RELOCS)
    target_link_options(${target} PRIVATE -Wl,-z,pack-relative-relocs)
  endif()

  set(order ${PROJECT_SOURCE_DIR}/cmake/startup-order.ld)
  check_linker_flag(CXX "-Wl,-T,${order}" DOZOVU_LINKER_TAKES_ORDER)
  if(DOZOVU_LINKER_TAKES_ORDER)
    target_link_options(${target} PRIVATE "-Wl,-T,${order}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${order})
  endif()
endfunction()
