# Run by cpack on the files it is about to package: the server's units as
# dist/ has them, naming /usr/sbin/ludo-server and /etc/default/ludo-server
# (the install made copies for the build's own prefix), and the options file
# moved from usr/etc to /etc, where the units read it.
set(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY})
set(staged ${root}${CPACK_PACKAGING_INSTALL_PREFIX})
if(NOT CPACK_PACKAGING_INSTALL_PREFIX STREQUAL "/usr")
  message(FATAL_ERROR "the server's units name /usr/sbin, not ${CPACK_PACKAGING_INSTALL_PREFIX}/sbin")
endif()
foreach(path sbin/ludo-server etc/default/ludo-server)
  if(NOT EXISTS ${staged}/${path})
    message(FATAL_ERROR "no ${staged}/${path} to package")
  endif()
endforeach()
foreach(unit ${CPACK_LUDO_SERVER_UNITS})
  if(NOT EXISTS ${staged}/lib/systemd/system/${unit})
    message(FATAL_ERROR "no ${staged}/lib/systemd/system/${unit} to replace")
  endif()
  file(COPY_FILE ${CPACK_LUDO_DIST}/${unit} ${staged}/lib/systemd/system/${unit})
endforeach()
file(MAKE_DIRECTORY ${root}/etc/default)
file(RENAME ${staged}/etc/default/ludo-server ${root}/etc/default/ludo-server)
file(REMOVE_RECURSE ${staged}/etc)
