# Included from the root CMakeLists.txt: the install rules, the manual pages
# as they are installed, and the Debian package (CPack).

# The deb preset takes its compiler flags from the environment that
# tools/deb-env.sh sets up; configured without it, they would silently be
# empty.
if(DEFINED DOZOVU_DEB_FLAGS_FROM AND DOZOVU_DEB_FLAGS_FROM STREQUAL "")
  message(FATAL_ERROR "The deb preset takes its compiler flags from dpkg-buildflags: "
    "configure it as `tools/deb-env.sh cmake --preset deb`.")
endif()

# Installation. `cmake --install` puts the program in bin/ under the prefix;
# the Debian package puts it in /usr/games, Debian's place for its section
# (an install component the package takes instead). Packaging takes the build
# as it is and never rebuilds it (the package test runs beside the other tests).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
include(GNUInstallDirs)
install(TARGETS dozovu RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
install(TARGETS dozovu RUNTIME DESTINATION games COMPONENT games EXCLUDE_FROM_ALL)
# The helpers, which `dozovu --report` and `dozovu --serve` run: not
# commands of their own, so in libexec/dozovu/, which the program finds from
# its own folder (bin/ or games/ beside libexec/).
install(TARGETS dozovu-report dozovu-serve RUNTIME DESTINATION libexec/dozovu COMPONENT program)
install(TARGETS dozovu-report dozovu-serve RUNTIME DESTINATION libexec/dozovu COMPONENT games
        EXCLUDE_FROM_ALL)
# Stripping keeps the compiler's .comment section, which a distribution's
# package leaves out; this runs after the strip that CPack asks for.
if(NOT CMAKE_OBJCOPY)
  message(FATAL_ERROR "no objcopy found beside the compiler (Debian: binutils)")
endif()
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/games/$<TARGET_FILE_NAME:dozovu>\"
      COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/libexec/dozovu/$<TARGET_FILE_NAME:dozovu-report>\"
      COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/libexec/dozovu/$<TARGET_FILE_NAME:dozovu-serve>\"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()" COMPONENT games EXCLUDE_FROM_ALL)

# Manual pages (English, and Czech as the program speaks it), gzipped at the
# highest level without a time stamp, as Debian ships them.
find_program(DOZOVU_GZIP gzip REQUIRED)
set(_docs ${PROJECT_BINARY_DIR}/docs)
set(_compressed)
foreach(page dozovu.6 cs/dozovu.6)
  # The source page names no version, so that it reads right as it is
  # (man -l docs/dozovu.6); the built one names it in its header. Written
  # again only when it changes, and again whenever the source does.
  set(_source ${PROJECT_SOURCE_DIR}/docs/${page})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_source})
  file(READ ${_source} _text)
  string(REGEX REPLACE "(\n\\.TH DOZOVU 6 [0-9-]+) dozovu " "\\1 \"dozovu ${PROJECT_VERSION}\" "
         _versioned "${_text}")
  if(_versioned STREQUAL _text)
    message(FATAL_ERROR "docs/${page}: no .TH line to carry the version")
  endif()
  set(_built "")
  if(EXISTS ${_docs}/${page})
    file(READ ${_docs}/${page} _built)
  endif()
  if(NOT _built STREQUAL _versioned)
    file(WRITE ${_docs}/${page} "${_versioned}")
  endif()
  add_custom_command(OUTPUT ${_docs}/${page}.gz
    COMMAND ${DOZOVU_GZIP} -9nc ${_docs}/${page} > ${_docs}/${page}.gz
    DEPENDS ${_docs}/${page} ${PROJECT_SOURCE_DIR}/docs/${page}
    VERBATIM)
  list(APPEND _compressed ${_docs}/${page}.gz)
endforeach()
add_custom_command(OUTPUT ${_docs}/changelog.gz
  COMMAND ${DOZOVU_GZIP} -9nc ${PROJECT_SOURCE_DIR}/docs/changelog > ${_docs}/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/changelog
  VERBATIM)
list(APPEND _compressed ${_docs}/changelog.gz)
add_custom_target(dozovu_docs ALL DEPENDS ${_compressed})

install(FILES ${_docs}/dozovu.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT data)
install(FILES ${_docs}/cs/dozovu.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/cs/man6 COMPONENT data)
install(FILES ${PROJECT_SOURCE_DIR}/docs/dozovu.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT data)
install(FILES ${PROJECT_SOURCE_DIR}/docs/dozovu.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT data)
install(FILES ${PROJECT_SOURCE_DIR}/docs/copyright ${_docs}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT data)

# The browser edition's site, which the class server serves: the package's
# build builds the web preset too (Debian's Emscripten) into build-deb/web
# and ships its site/ in /usr/share/dozovu/site. The page draws its font
# from font.js; the .ttf beside it (the same glyphs, for the tests) stays
# out, its licence goes in.
if(DEFINED DOZOVU_DEB_FLAGS_FROM)
  set(_web ${PROJECT_BINARY_DIR}/web)
  # Built each time (the web build itself is incremental).
  add_custom_target(dozovu_package_site ALL
    # The web preset's flags, and the source root mapped to "." as the
    # package's compiler flags map it: the module would otherwise hold the
    # paths of the sources (and two checkouts give two packages).
    COMMAND ${CMAKE_COMMAND} --preset web -S ${PROJECT_SOURCE_DIR} -B ${_web}
            "-DCMAKE_CXX_FLAGS=-fexceptions -ffile-prefix-map=${PROJECT_SOURCE_DIR}=."
    # A build of its own: not under this make's job server, with the
    # node modules' path the web preset gives its builds.
    COMMAND ${CMAKE_COMMAND} -E env --unset=MAKEFLAGS --unset=MFLAGS --unset=MAKELEVEL
            NODE_PATH=/usr/share/nodejs ${CMAKE_COMMAND} --build ${_web} --target dozovu_site -j 8
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "Building the browser edition's site for the package (web preset)"
    VERBATIM USES_TERMINAL)
  install(DIRECTORY ${_web}/site/ DESTINATION ${CMAKE_INSTALL_DATADIR}/dozovu/site COMPONENT data
    PATTERN "*.ttf" EXCLUDE)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/lintian-overrides DESTINATION
    ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME dozovu COMPONENT data)
endif()

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "dozovu")
set(CPACK_PACKAGE_VENDOR "The dozovu authors")
set(CPACK_PACKAGE_CONTACT "dozovu authors <dozovu@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "timed intelligence test for the text terminal, in Czech")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "A timed intelligence test for one person at a text terminal, in Czech
(plain ASCII). After a title screen, a start menu and the rules it presents
80 items in eight groups (synonyms, number series, sentences, number pairs,
letter series, analogies, proverbs and word problems) against a 40-minute
countdown, answered with the arrow keys or by typing. At the end it shows
the score, the percentage and a verbal rating.")
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# Depends from the libraries the programs link (the report's and the
# server's simdjson: libsimdjson14).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The report's --xlsx loads the workbook library when asked for; the test
# itself never needs it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libxlsxwriter4")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_INSTALL_DIRECTORY "/usr")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
# One package of the game's binary and its data; the bin/ copy stays out.
set(CPACK_INSTALL_CMAKE_PROJECTS
  "${PROJECT_BINARY_DIR};dozovu;games;/" "${PROJECT_BINARY_DIR};dozovu;data;/")

# The same source gives the same bytes. Every date in the package is
# SOURCE_DATE_EPOCH: CPack 3.25's DEB generator takes it from the environment
# for the time of every member of data.tar and control.tar and of the outer
# ar archive, and then leaves the time out of the gzip headers;
# cmake/package-date.cmake sets it when cpack starts, unless the environment
# has it already. The modes do not follow the builder's umask: the staged
# directories are made 0755 before packing (package-dirs.cmake), the ar
# members 0644 after (package-ar-modes.cmake); the control files are 0644 by
# the strict permission above.
set(CPACK_DOZOVU_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/cmake/package-date.cmake")
set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/package-dirs.cmake")
set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/package-ar-modes.cmake")
include(CPack)
