#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test without a display:
# an optimised build with warnings as errors, the same under the address and
# undefined-behaviour sanitizers, and the fuzz targets for a short while;
# compiles everything with clang's stricter warnings as errors; and the game
# as WebAssembly under node, against the native program, and as a browser
# page in chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
# Ninja for a new build folder; one made earlier keeps the generator it has.
export CMAKE_GENERATOR="${CMAKE_GENERATOR:-Ninja}"
jobs="$(nproc)"

# The same game compiled to WebAssembly and run under node, where emscripten
# is installed; the optimised build's tests then check it plays the very
# matches the native program plays. Without emscripten that test is left out.
# The browser page too, opened in chromium by puppeteer-core, which npm
# installs by name into a folder of its own (it downloads no browser). The
# web outputs' paths are known before they are built: the optimised build is
# configured first, the page takes the tutorial's pictures from it, and it is
# built in full after.
web=""
page=""
modules=""
if command -v emcmake >/dev/null && command -v node >/dev/null; then
  web="$PWD/build/web-node/app/ludo.js"
  page="$PWD/build/web"
  if command -v chromium >/dev/null && command -v npm >/dev/null; then
    if PUPPETEER_SKIP_DOWNLOAD=1 npm install --silent --no-audit --no-fund --prefix build/npm puppeteer-core@24.43.1; then
      modules="$PWD/build/npm/node_modules"
    else
      echo "test.sh: puppeteer-core could not be installed from npm; the page's tests in chromium are left out" >&2
    fi
  fi
fi

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUDO_WERROR=ON -DLUDO_WITH_SDL=ON -DLUDO_WEB_BUILD="$web" \
  -DLUDO_WEB_PAGE="$page" -DLUDO_WEB_NODE_MODULES="$modules"
if [ -n "$web" ]; then
  tools/build-web.sh --node build/web-node
  tools/build-web.sh --native build/release build/web
fi
cmake --build build/release -j"$jobs"

# Compiled once more by clang, with the warnings it finds best as errors
# (unreachable code, shadowed names, base classes without a virtual destructor,
# hidden virtual overloads, null dereferences); nothing of it is run. No
# optimisation and no debug information: the quickest compile.
cmake -S . -B build/clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE= -DLUDO_WERROR=ON \
  -DLUDO_STRICT_WARNINGS=ON -DLUDO_BUILD_BENCH=OFF -DLUDO_WITH_SDL=ON
cmake --build build/clang -j"$jobs"

cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DLUDO_WERROR=ON -DLUDO_SANITIZE=ON -DLUDO_BUILD_BENCH=OFF -DLUDO_WITH_SDL=ON \
  -DLUDO_AUTOPLAY_MATCHES=40
cmake --build build/sanitize -j"$jobs"
ctest --test-dir build/sanitize --output-on-failure -j"$jobs"

# The game as another project's subproject, with the test harness linked from
# outside; it also builds the program without the window back end, warnings as errors.
cmake -S tests/subproject -B build/subproject -DCMAKE_BUILD_TYPE=Release -DLUDO_WITH_SDL=OFF -DLUDO_WERROR=ON
cmake --build build/subproject -j"$jobs" --target acceptance ludo
ctest --test-dir build/subproject --output-on-failure

# Every reader of outside input under libFuzzer for a bounded time, from its
# seed corpus and the regression cases; tools/fuzz.sh -r 10000000 is the long run.
tools/fuzz.sh -t 10

# The optimised run last: its summary closes the output.
ctest --test-dir build/release --output-on-failure -j"$jobs"
