# Read by cpack before it builds a package (CPACK_PROJECT_CONFIG_FILE): sets
# SOURCE_DATE_EPOCH, the date of every file in the package, unless the
# environment has it. It is the time of the last commit in a git checkout,
# otherwise the date of the changelog's latest entry (a tree from a source
# archive, or a checkout where git is not installed).
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH is not a number of seconds: '$ENV{SOURCE_DATE_EPOCH}'")
  endif()
  return()
endif()

set(_dozovu_src "${CPACK_DOZOVU_SOURCE_DIR}")
set(_dozovu_epoch "")
if(EXISTS "${_dozovu_src}/.git")
  find_program(_dozovu_git git)
  if(_dozovu_git)
    execute_process(COMMAND "${_dozovu_git}" -C "${_dozovu_src}" log -1 --format=%ct
      OUTPUT_VARIABLE _dozovu_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE _dozovu_status ERROR_QUIET)
    if(NOT _dozovu_status EQUAL 0)
      set(_dozovu_epoch "")
    endif()
    set(_dozovu_from "the last commit")
  endif()
endif()
if(_dozovu_epoch STREQUAL "")
  find_program(_dozovu_parsechangelog dpkg-parsechangelog)
  if(NOT _dozovu_parsechangelog)
    message(FATAL_ERROR "cannot date the package: no git history and no dpkg-parsechangelog "
      "(Debian: dpkg-dev) to read docs/changelog; or set SOURCE_DATE_EPOCH")
  endif()
  execute_process(COMMAND "${_dozovu_parsechangelog}" -l "${_dozovu_src}/docs/changelog" -S Timestamp
    OUTPUT_VARIABLE _dozovu_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  set(_dozovu_from "docs/changelog")
endif()
if(NOT _dozovu_epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "cannot date the package: ${_dozovu_from} gave '${_dozovu_epoch}'")
endif()
message(STATUS "The package's date: ${_dozovu_epoch} (SOURCE_DATE_EPOCH, from ${_dozovu_from})")
set(ENV{SOURCE_DATE_EPOCH} "${_dozovu_epoch}")
