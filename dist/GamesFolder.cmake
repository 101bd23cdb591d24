# Run by cpack on the files it is about to package: the program moves from
# usr/bin to usr/games, where Debian keeps games.
set(staged ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
if(NOT EXISTS ${staged}/bin/ludo)
  message(FATAL_ERROR "no ${staged}/bin/ludo to move to games/")
endif()
file(MAKE_DIRECTORY ${staged}/games)
file(RENAME ${staged}/bin/ludo ${staged}/games/ludo)
file(GLOB left ${staged}/bin/*)
if(NOT left)
  file(REMOVE_RECURSE ${staged}/bin)
endif()
