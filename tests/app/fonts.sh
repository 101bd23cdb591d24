#!/bin/sh
# Fonts come through fontconfig: from wherever its configuration points, and
# with none at all the game stops at start and names the package to install.
#   tests/app/fonts.sh LUDO
set -eu
ludo="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/fonts" "$dir/cache" "$dir/data"
export XDG_DATA_HOME="$dir/data" XDG_CACHE_HOME="$dir/cache"

# A configuration with one font, kept somewhere no fixed path would look.
cp "$(fc-match -f '%{file}' 'DejaVu Sans')" "$dir/fonts/OnlyFont.ttf"
cat >"$dir/one.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig><dir>$dir/fonts</dir><cachedir>$dir/cache</cachedir></fontconfig>
CONF
FONTCONFIG_FILE="$dir/one.conf" "$ludo" --headless --screen IntroScreen --step 1 --size 270x480 \
    --screenshot "$dir/one.png" 2>"$dir/one.log"
grep -q "text: $dir/fonts/OnlyFont.ttf" "$dir/one.log" || { echo "the font was not found through fontconfig:"; cat "$dir/one.log"; exit 1; }

# A configuration with no fonts at all.
cat >"$dir/none.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig><cachedir>$dir/cache</cachedir></fontconfig>
CONF
if FONTCONFIG_FILE="$dir/none.conf" "$ludo" --headless --screen IntroScreen --step 1 --size 270x480 \
    --screenshot "$dir/none.png" 2>"$dir/none.log"; then
    echo "started without a font"; exit 1
fi
grep -q "apt-get install fonts-noto-core" "$dir/none.log" || { echo "no word of the font package:"; cat "$dir/none.log"; exit 1; }
[ ! -e "$dir/none.png" ] || { echo "drew a picture without a font"; exit 1; }
echo "fonts: found through fontconfig; none stops the start with the package named"
