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
#   of a few hundred bytes for the loader to read instead of 80 kB;
# - with DOZOVU_STATIC, with libm's few functions the program calls taken
#   from libm's archive, so that libm.so is not loaded at all
#   (libm-pieces.sh; about 330 kB at start-up, for five small functions).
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

  if(DOZOVU_STATIC AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libc.so.6
                    OUTPUT_VARIABLE libc OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libm.a
                    OUTPUT_VARIABLE libm OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(pieces "")
    if(IS_ABSOLUTE "${libc}" AND IS_ABSOLUTE "${libm}" AND CMAKE_NM AND CMAKE_AR)
      # Rounding (the record's times, the report) and the rounding mode that
      # std::to_chars saves and restores (the console's number formatting).
      execute_process(
        COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/libm-pieces.sh ${CMAKE_NM} ${CMAKE_AR} ${libc}
                ${libm} ${CMAKE_BINARY_DIR}/libm-pieces
                fegetround fesetround round lround llround
        OUTPUT_VARIABLE pieces OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
      if(failed)
        set(pieces "")
      endif()
      string(REPLACE "\n" ";" pieces "${pieces}")
    endif()
    if(pieces)
      # Objects, not an archive: they are all linked, before the C++
      # runtime's own calls to them are seen.
      target_link_libraries(${target} PRIVATE ${pieces})
      target_link_options(${target} PRIVATE -Wl,--as-needed)
    else()
      message(STATUS "libm's archive gives none of its functions: the program loads libm.so")
    endif()
  endif()
endfunction()

# dozovu_cold_code(TARGET...): code that runs once per run or per answer, or
# only with --record or --report, built for size in the optimized builds;
# the terminal's and the console's code, which runs at every key and tick,
# keeps -O2.
function(dozovu_cold_code)
  foreach(target ${ARGN})
    target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-Os>)
  endforeach()
endfunction()
