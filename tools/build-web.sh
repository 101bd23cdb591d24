#!/usr/bin/env bash
# The game compiled to WebAssembly by Debian's emscripten, as a program for
# node: the headless back end only, reading content/ straight from this
# machine's disk (NODERAWFS), so `node ludo.js --headless --autoplay` plays as
# the native program does. Nothing is downloaded: emscripten's ports stay
# unused and its system libraries come prebuilt with the package.
#   tools/build-web.sh [BUILD_DIR]      (default build/web; the program is BUILD_DIR/app/ludo.js)
# With --page, the game as a browser page instead: the canvas back end, the
# content packed beside the program, and the page that opens it, all in
# PAGE_DIR (index.html, ludo.js, ludo.wasm, ludo.data) for any static server.
#   tools/build-web.sh --page [PAGE_DIR]   (default build/web/page; its build tree is PAGE_DIR/cmake)
set -euo pipefail
cd "$(dirname "$0")/.."
page=0
if [ "${1:-}" = "--page" ]; then
  page=1
  shift
fi
if [ $page = 1 ]; then
  out=${1:-build/web/page}
  build=$out/cmake
else
  build=${1:-build/web}
fi
for tool in emcmake emcc node; do
  command -v "$tool" >/dev/null || { echo "build-web.sh: $tool not found (Debian packages emscripten, nodejs)" >&2; exit 1; }
done
# A node from elsewhere does not look in Debian's module folder, where
# emscripten's linker finds its JavaScript tools (acorn); without them a link
# fails, leaving a program that cannot start. Set here for the configure's
# checks, and kept in the build folder for every later link.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# The toolchain finds packages inside emscripten's sysroot only. The two
# header-only libraries the game uses are taken from the system through a
# folder holding nothing else, so that no host C library header is seen.
mkdir -p "$build/host/include" "$build/host/share/cmake"
host=$(cd "$build/host" && pwd)
ln -sfn /usr/include/nlohmann "$host/include/nlohmann"
ln -sfn /usr/include/tweeny "$host/include/tweeny"
# A copy, not a link: the package file finds its headers from where it lies.
rm -rf "$host/share/cmake/nlohmann_json"
cp -r /usr/share/cmake/nlohmann_json "$host/share/cmake/nlohmann_json"

# The heap may grow past the toolchain's first 16 MB in a long run of
# matches; the exit code is the program's own.
link="-sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1"
web=OFF
size=()
if [ $page = 1 ]; then
  # A page reads its files from what was packed with it (app/CMakeLists.txt)
  # and never exits: the browser calls it each frame.
  # Made small rather than fast: it is downloaded at every first visit.
  link="-Oz"
  web=ON
  size=(-DCMAKE_CXX_FLAGS_RELEASE="-Oz -DNDEBUG")
fi
# The game throws nothing and catches nothing. libc++ 13 warns at every
# co_await that its coroutine header is the experimental one, which
# runtime/core/Coroutine.h already chooses on purpose.
cxx="-fno-exceptions -Wno-deprecated-experimental-coroutine"
export CMAKE_GENERATOR="${CMAKE_GENERATOR:-Ninja}"
emcmake cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DLUDO_WERROR=ON \
  -DLUDO_WITH_SDL=OFF -DLUDO_WITH_NET=OFF -DLUDO_WITH_WEB=$web -DLUDO_BUILD_TESTS=OFF -DLUDO_BUILD_BENCH=OFF \
  -Dnlohmann_json_DIR="$host/share/cmake/nlohmann_json" -DTWEENY_INCLUDE_DIR="$host/include" \
  -DCMAKE_CXX_FLAGS="$cxx" -DCMAKE_EXE_LINKER_FLAGS="$link" ${size[@]+"${size[@]}"} \
  "-DCMAKE_CXX_LINKER_LAUNCHER=env;NODE_PATH=$NODE_PATH" >/dev/null
cmake --build "$build" -j"$(nproc)" --target ludo
if [ $page = 1 ]; then
  cp runtime/web/index.html "$build/app/ludo.js" "$build/app/ludo.wasm" "$build/app/ludo.data" "$out/"
  echo "$out/index.html"
else
  echo "$build/app/ludo.js"
fi
