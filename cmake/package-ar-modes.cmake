# Run by cpack after it has written a package (CPACK_POST_BUILD_SCRIPTS).
# CPack 3.25 gives the members of the .deb's outer ar archive (debian-binary,
# control.tar.gz, data.tar.gz) the modes of the files it wrote them from,
# which follow the umask of whoever builds; dpkg-deb writes 100644, and so
# does this, in place. The archive is "!<arch>\n", then for each member a
# 60-byte header (its mode at byte 40, 8 bytes; its size at byte 48, 10
# bytes) and its data, padded to an even length.
find_program(_dozovu_dd dd REQUIRED)
set(_dozovu_mode "${CPACK_TOPLEVEL_DIRECTORY}/ar-member-mode")
file(WRITE "${_dozovu_mode}" "100644  ")
foreach(_dozovu_deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT _dozovu_deb MATCHES "\\.deb$")
    continue()
  endif()
  file(SIZE "${_dozovu_deb}" _dozovu_total)
  file(READ "${_dozovu_deb}" _dozovu_magic LIMIT 8)
  if(NOT _dozovu_magic STREQUAL "!<arch>\n")
    message(FATAL_ERROR "${_dozovu_deb} is not an ar archive")
  endif()
  set(_dozovu_at 8)
  while(_dozovu_at LESS _dozovu_total)
    file(READ "${_dozovu_deb}" _dozovu_header OFFSET ${_dozovu_at} LIMIT 60)
    string(SUBSTRING "${_dozovu_header}" 40 8 _dozovu_member_mode)
    string(SUBSTRING "${_dozovu_header}" 48 10 _dozovu_size)
    string(STRIP "${_dozovu_size}" _dozovu_size)
    if(NOT _dozovu_member_mode MATCHES "^100[0-7][0-7][0-7] *$" OR NOT _dozovu_size MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${_dozovu_deb}: no ar member header at byte ${_dozovu_at}")
    endif()
    if(NOT _dozovu_member_mode STREQUAL "100644  ")
      math(EXPR _dozovu_seek "${_dozovu_at} + 40")
      execute_process(COMMAND "${_dozovu_dd}" "of=${_dozovu_deb}" bs=1 seek=${_dozovu_seek} count=8
          conv=notrunc status=none
        INPUT_FILE "${_dozovu_mode}" COMMAND_ERROR_IS_FATAL ANY)
    endif()
    math(EXPR _dozovu_at "${_dozovu_at} + 60 + ${_dozovu_size} + ${_dozovu_size} % 2")
  endwhile()
endforeach()
