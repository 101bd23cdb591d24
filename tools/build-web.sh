#!/usr/bin/env bash
# The game compiled to WebAssembly by Debian's emscripten. Nothing is
# downloaded: emscripten's ports stay unused and its system libraries come
# prebuilt with the package.
#
# By default, the game as a browser page that installs as an app and starts
# offline: the canvas back end, the content packed beside the program, the
# page that opens it, its font, icons, manifest and service worker, all in
# PAGE_DIR for any static server (its build tree is PAGE_DIR/cmake).
#   tools/build-web.sh [--native DIR] [PAGE_DIR]      (default build/web)
# The tutorial's lesson pictures are rendered by the native program only: the
# native build in DIR (default $LUDO_NATIVE_BUILD, else build/release,
# configured as tools/test.sh configures it when it is not yet) makes them.
#
# With --node, a program for node instead: the headless back end only,
# reading content/ straight from this machine's disk (NODERAWFS), so
# `node ludo.js --headless --autoplay` plays as the native program does.
#   tools/build-web.sh --node [BUILD_DIR]   (default build/web-node; the program is BUILD_DIR/app/ludo.js)
set -euo pipefail
cd "$(dirname "$0")/.."
page=1
native=${LUDO_NATIVE_BUILD:-build/release}
while [ $# -gt 0 ]; do
  case $1 in
    --node) page=0; shift ;;
    --native) native=${2:?--native names a build folder}; shift 2 ;;
    -*) echo "build-web.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
if [ $page = 1 ]; then
  out=${1:-build/web}
  build=$out/cmake
  # Where the node program's build tree used to be: nothing of it may be
  # served beside the page.
  if [ -f "$out/CMakeCache.txt" ]; then
    echo "build-web.sh: $out holds an older build tree of the node program; it is removed for the page" >&2
    rm -rf "$out"
  fi
else
  build=${1:-build/web-node}
fi
need() {
  command -v "$1" >/dev/null || { echo "build-web.sh: $1 not found (Debian package $2)" >&2; exit 1; }
}
need emcmake emscripten
need node nodejs
if [ $page = 1 ]; then
  need pyftsubset fonttools
  need rsvg-convert librsvg2-bin
  need sox sox
  # Debian's own python, whatever else is first on the path: the modules are its packages.
  python=/usr/bin/python3
  "$python" -c 'import brotli, PIL.WebPImagePlugin' 2>/dev/null ||
    { echo "build-web.sh: $python lacks brotli or PIL with WebP (Debian packages python3-brotli, python3-pil)" >&2; exit 1; }
fi
# A node from elsewhere does not look in Debian's module folder, where
# emscripten's linker finds its JavaScript tools (acorn); without them a link
# fails, leaving a program that cannot start. Set here for the configure's
# checks, and kept in the build folder for every later link.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
export CMAKE_GENERATOR="${CMAKE_GENERATOR:-Ninja}"

if [ $page = 1 ]; then
  # The lesson pictures from the native build's made content. PNG as the
  # native game reads them would add 1.7 MB to every first visit; at 0.55 of
  # their size (a phone shows them at 0.65 to 1) as lossy WebP they are
  # 88 KB, and written only when changed. They go in the page's later pack
  # (tools/web-packs.py), as the sounds do.
  if [ ! -f "$native/CMakeCache.txt" ]; then
    cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUDO_WERROR=ON -DLUDO_WITH_SDL=ON >/dev/null
  fi
  cmake --build "$native" -j"$(nproc)" --target ludo_lessons
  made=$native/content/pictures/lessons
  mkdir -p "$build/lessons"
  "$python" - "$made" "$build/lessons" <<'EOF'
import io, os, sys
from PIL import Image
made, into = sys.argv[1], sys.argv[2]
names = sorted(f for f in os.listdir(made) if f.endswith('.png'))
if not names:
    sys.exit('build-web.sh: no lesson pictures in ' + made)
wanted = set()
for name in names:
    im = Image.open(os.path.join(made, name)).convert('RGB')
    im = im.resize((round(im.width * 0.55), round(im.height * 0.55)), Image.LANCZOS)
    data = io.BytesIO()
    im.save(data, format='WEBP', quality=32, method=6)
    target = os.path.join(into, name[:-4] + '.webp')
    wanted.add(os.path.basename(target))
    if not os.path.exists(target) or open(target, 'rb').read() != data.getvalue():
        with open(target, 'wb') as f:
            f.write(data.getvalue())
for stale in set(os.listdir(into)) - wanted:
    os.remove(os.path.join(into, stale))
EOF

  # The sounds at the rate and quality a phone's speaker shows: Vorbis does
  # not shrink under gzip, and as the desktop plays them they are two thirds
  # of the first download. Mono at 22 kHz, at Vorbis's lowest quality (the
  # whole page must stay within 500 KB).
  # Rewritten only when changed, as the lessons are.
  mkdir -p "$build/sounds"
  for clip in content/sounds/*.ogg; do
    name=$(basename "$clip")
    sox "$clip" -r 22050 -c 1 -C -1 "$build/sounds/new-$name"
    if cmp -s "$build/sounds/new-$name" "$build/sounds/$name"; then rm "$build/sounds/new-$name"
    else mv "$build/sounds/new-$name" "$build/sounds/$name"; fi
  done
fi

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
emcmake cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DLUDO_WERROR=ON \
  -DLUDO_WITH_SDL=OFF -DLUDO_WITH_NET=OFF -DLUDO_WITH_WEB=$web -DLUDO_BUILD_TESTS=OFF -DLUDO_BUILD_BENCH=OFF \
  -Dnlohmann_json_DIR="$host/share/cmake/nlohmann_json" -DTWEENY_INCLUDE_DIR="$host/include" \
  -DCMAKE_CXX_FLAGS="$cxx" -DCMAKE_EXE_LINKER_FLAGS="$link" ${size[@]+"${size[@]}"} \
  "-DCMAKE_CXX_LINKER_LAUNCHER=env;NODE_PATH=$NODE_PATH" >/dev/null
cmake --build "$build" -j"$(nproc)" --target ludo
if [ $page = 0 ]; then
  echo "$build/app/ludo.js"
  exit 0
fi

cp "$build/app/ludo.js" "$build/app/ludo.wasm" runtime/web/manifest.webmanifest "$out/"
# The content: what the first screens need, and the sounds and lessons after.
"$python" tools/web-packs.py "$out" content "$build/lessons" "$build/sounds"
# The page's own font: Noto Sans cut to what the game writes (printable
# ASCII, and the ellipsis a name too long for its box ends with), without
# the hinting phones ignore.
fonts=/usr/share/fonts/truetype/noto
for weight in Regular Bold; do
  pyftsubset "$fonts/NotoSans-$weight.ttf" --unicodes=U+0020-007E,U+2026 --no-hinting --flavor=woff2 \
    --output-file="$out/noto-sans-$(echo $weight | tr A-Z a-z).woff2"
done
# The icons, from the one the desktop menu shows.
icon=dist/org.ludostudio.Ludo.svg
for px in 192 512; do rsvg-convert -w $px -h $px "$icon" -o "$out/icon-$px.png"; done
rsvg-convert -w 180 -h 180 -b '#080a16' "$icon" -o "$out/apple-touch-icon.png"  # iOS shows no transparency
rsvg-convert -w 32 -h 32 "$icon" -o "$out/favicon.png"
# The icon's few flat colours in a palette of 128: a third of the bytes, no visible change.
"$python" - "$out"/icon-192.png "$out"/icon-512.png "$out"/apple-touch-icon.png <<'EOF'
import sys
from PIL import Image
for name in sys.argv[1:]:
    im = Image.open(name)
    im = im.quantize(colors=128, method=Image.Quantize.FASTOCTREE) if im.mode == 'RGBA' else im.convert('RGB').quantize(colors=128)
    im.save(name, optimize=True)
EOF
cp "$icon" "$out/favicon.svg"
# The page learns the sizes of its two big downloads here, for a loading bar
# that is right even where the server sends no length.
sed "s|var sizes = {};|var sizes = {\"ludo.wasm\": $(stat -c %s "$out/ludo.wasm"), \"ludo.data\": $(stat -c %s "$out/ludo.data")};|" \
  runtime/web/index.html >"$out/index.html"
grep -q '"ludo.wasm": [0-9]' "$out/index.html" || { echo "build-web.sh: index.html names no sizes" >&2; exit 1; }

# The service worker keeps every file of the page under a name of this
# build's files: a new build is a new cache, and the old one goes.
files=(index.html ludo.js ludo.wasm ludo.data ludo-later.data manifest.webmanifest noto-sans-regular.woff2 noto-sans-bold.woff2
       icon-192.png icon-512.png apple-touch-icon.png favicon.png favicon.svg)
hash=$(cd "$out" && sha256sum "${files[@]}" | sha256sum | cut -c1-16)
{
  echo "// Written by tools/build-web.sh: this build's files and the cache that holds them."
  printf "const cacheName = 'ludo-%s';\nconst pageFiles = [" "$hash"
  printf "'%s', " "${files[@]}" | sed 's/, $//'
  echo "];"
  cat runtime/web/sw.js
} >"$out/sw.js"
echo "$out/index.html"
