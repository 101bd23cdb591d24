# Every outside library the project uses, in one place. All of them come from
# Debian's archive; the package names are listed in tools/debian-packages.txt.
find_package(nlohmann_json CONFIG REQUIRED)
find_path(TWEENY_INCLUDE_DIR tweeny/tweeny.h REQUIRED)
add_library(ludo_tweeny INTERFACE)
target_include_directories(ludo_tweeny SYSTEM INTERFACE ${TWEENY_INCLUDE_DIR})

if(LUDO_WITH_SDL)
  find_package(SDL2 CONFIG REQUIRED)
  find_package(SDL2_image CONFIG REQUIRED)   # no version: Debian's version file is broken
  find_package(SDL2_ttf CONFIG REQUIRED)
  find_package(SDL2_mixer CONFIG REQUIRED)
  find_package(Fontconfig REQUIRED)
endif()

if(LUDO_WITH_NET)
  find_package(CURL REQUIRED)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(libsystemd REQUIRED IMPORTED_TARGET libsystemd)
  # Message connections to the game's server (runtime/beast/): Beast's
  # WebSocket client, TLS through OpenSSL. Without either the game keeps the
  # runtime's do-nothing connection, and online play says it cannot connect.
  find_package(Boost 1.74 CONFIG)
  find_package(OpenSSL)
  find_package(Threads REQUIRED)
  if(Boost_FOUND AND OPENSSL_FOUND)
    set(LUDO_WITH_BEAST ON)
  else()
    message(STATUS "No Boost 1.74 or no OpenSSL: the game builds without online connections")
  endif()
endif()

if(LUDO_BUILD_TESTS)
  find_package(GTest CONFIG REQUIRED)
  if(LUDO_WITH_NET)
    # A real web server on this machine for the web client's tests.
    pkg_check_modules(cpp-httplib REQUIRED IMPORTED_TARGET cpp-httplib)
  endif()
endif()
if(LUDO_BUILD_BENCH)
  find_package(benchmark CONFIG REQUIRED)
endif()
