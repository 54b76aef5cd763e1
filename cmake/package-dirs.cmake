# Run by cpack after the install into its staging directory, before it packs
# it (CPACK_PRE_BUILD_SCRIPTS): every directory there is 0755. The install
# makes them through the umask of whoever builds, so with 002 they would be
# group-writable in the package, and with 027 closed to users once installed.
file(GLOB_RECURSE _dozovu_dirs LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(_dozovu_dir IN LISTS _dozovu_dirs)
  if(IS_DIRECTORY "${_dozovu_dir}" AND NOT IS_SYMLINK "${_dozovu_dir}")
    file(CHMOD "${_dozovu_dir}" DIRECTORY_PERMISSIONS
      OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
