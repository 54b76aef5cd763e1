# Tests of the browser edition: the unit tables built with em++ and run under
# node (the compiler's own numbers: long double is 128-bit on wasm), the
# font's character map, and the page in a real headless browser.
set(DOZOVU_TESTS_DIR ${PROJECT_SOURCE_DIR}/tests)

set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# The headless harness and key scripts of the test kit (its pty and SVG parts
# are native only).
add_library(dozovu_web_harness STATIC
  ${PROJECT_SOURCE_DIR}/testkit/harness.cpp ${PROJECT_SOURCE_DIR}/testkit/scripts.cpp)
target_include_directories(dozovu_web_harness PUBLIC ${DOZOVU_TESTS_DIR} ${PROJECT_SOURCE_DIR})
target_link_libraries(dozovu_web_harness PUBLIC dozovu_run dozovu_headless gtest)

file(GLOB DOZOVU_WASM_UNIT_TESTS CONFIGURE_DEPENDS
  ${DOZOVU_TESTS_DIR}/console/*_test.cpp
  ${DOZOVU_TESTS_DIR}/widgets/*_test.cpp
  ${DOZOVU_TESTS_DIR}/items/*_test.cpp
  ${DOZOVU_TESTS_DIR}/run/*_test.cpp)
add_executable(dozovu_wasm_tests ${DOZOVU_WASM_UNIT_TESTS})
target_link_libraries(dozovu_wasm_tests PRIVATE dozovu_web_harness gtest_main)
target_compile_definitions(dozovu_wasm_tests PRIVATE DOZOVU_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
target_link_options(dozovu_wasm_tests PRIVATE -fexceptions -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1 -sNODERAWFS=1)
set_target_properties(dozovu_wasm_tests PROPERTIES SUFFIX .js)
add_test(NAME wasm_unit_tests
  COMMAND ${DOZOVU_NODE} --no-experimental-fetch ${CMAKE_CURRENT_BINARY_DIR}/dozovu_wasm_tests.js)
set_tests_properties(wasm_unit_tests PROPERTIES LABELS wasm)

# Every glyph the screen can show is in the bundled font's character map.
add_test(NAME web_font_covers_cp437
  COMMAND ${DOZOVU_PYTHON} ${DOZOVU_TESTS_DIR}/web/font_covers.py
          ${DOZOVU_SITE}/fonts/DejaVuSansMono-cp437.ttf ${CMAKE_CURRENT_BINARY_DIR}/glyphs.txt
          ${DOZOVU_SITE}/index.html)
set_tests_properties(web_font_covers_cp437 PROPERTIES LABELS web)

# The headless screens for the browser tests, built for node; the native
# build's tool is taken instead where it exists.
add_executable(dozovu_web_screens ${PROJECT_SOURCE_DIR}/tools/web_screens.cpp)
target_link_libraries(dozovu_web_screens PRIVATE dozovu_web_harness)
target_link_options(dozovu_web_screens PRIVATE -fexceptions -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1)
set_target_properties(dozovu_web_screens PROPERTIES SUFFIX .js)
set(DOZOVU_NATIVE_BUILD ${PROJECT_SOURCE_DIR}/build CACHE PATH "The native build whose headless tool the browser tests compare with")

# The page's record keeping, its pure parts under node.
add_test(NAME web_record_unit COMMAND ${DOZOVU_NODE} --test ${DOZOVU_TESTS_DIR}/web/record_unit.test.js)
set_tests_properties(web_record_unit PROPERTIES LABELS wasm)

foreach(name screens full_runs timeout touch record)
  add_test(NAME web_${name} COMMAND ${DOZOVU_NODE} ${DOZOVU_TESTS_DIR}/web/${name}.test.js)
  set_tests_properties(web_${name} PROPERTIES LABELS web TIMEOUT 400 ENVIRONMENT
    "DOZOVU_SITE=${DOZOVU_SITE};DOZOVU_NATIVE_BUILD=${DOZOVU_NATIVE_BUILD};DOZOVU_NATIVE_SCREENS=${DOZOVU_NATIVE_BUILD}/tools/dozovu_web_screens;DOZOVU_WASM_SCREENS=${CMAKE_CURRENT_BINARY_DIR}/dozovu_web_screens.js;DOZOVU_WEB_OUT=${PROJECT_BINARY_DIR}/web-out")
endforeach()
