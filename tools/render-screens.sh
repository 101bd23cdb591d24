#!/usr/bin/env bash
# Renders every screen and overlay of the game to PNG pictures, headless.
#   tools/render-screens.sh [OUTDIR] [WxH] [LUDO]
# OUTDIR defaults to build/screens, WxH to 1080x1920, LUDO to build/release/app/ludo.
#   tools/render-screens.sh --readme [LUDO]
# makes instead the picture the README opens with, docs/screens.png: the
# selection screen and a match under way, side by side (needs python3-pil).
# With TEXTS=1 in the environment, each picture gets a NAME.json beside it that
# lists its texts, shapes, buttons and banners as drawn (for tools/text_check.py
# and tools/layout_check.py). With LONG_NAMES=1 the four local players have the
# longest names a name field takes, in the widest letters.
# Each picture is named after what it shows; the list below is the one place
# that says how to reach each screen. Every screen but the splash is reached
# as a player reaches it, through the splash and the selection screen, so it
# shows the banner ad a player sees there.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
readme=0
if [ "${1:-}" = "--readme" ]; then
    readme=1
    set -- "" 450x800 "${2:-}"
fi
out="${1:-$here/build/screens}"
size="${2:-1080x1920}"
ludo="${3:-$here/build/release/app/ludo}"

# A throwaway settings folder, so that pictures never touch the player's saved data.
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
export XDG_DATA_HOME="$data" XDG_CACHE_HOME="$data/cache"
if [ "$readme" = 1 ]; then out="$data/readme"; fi
mkdir -p "$out"

names=()
if [ "${LONG_NAMES:-0}" = 1 ]; then
    # Fourteen characters each (two bytes each in the second).
    names=(--name WWWWWWWWWWWWWW --name ŴŴŴŴŴŴŴŴŴŴŴŴŴŴ --name MMMMMMMMMMMMMM --name "Bartholomew Jo")
fi

shot() {
    local name="$1"; shift
    local texts=()
    if [ "${TEXTS:-0}" = 1 ]; then texts=(--texts "$out/$name.json"); fi
    if ! "$ludo" --headless --size "$size" --seed 7 --screenshot "$out/$name.png" "${texts[@]}" "${names[@]}" "$@" 2>"$data/log"; then
        echo "render-screens: $name failed:" >&2
        cat "$data/log" >&2
        exit 1
    fi
    echo "$out/$name.png"
}

if [ "$readme" = 1 ]; then
    shot selection --screen GameSelection --step 1 >/dev/null
    shot match-playing --mode computer --seats 4 --step 60 --autoplay >/dev/null
    # Side by side on the background's own night blue, at a size the README
    # shows whole (about 200 KB).
    python=python3
    if [ -x /usr/bin/python3 ]; then python=/usr/bin/python3; fi  # Debian's, which python3-pil belongs to
    "$python" - "$out/selection.png" "$out/match-playing.png" "$here/docs/screens.png" <<'EOF'
import sys
from PIL import Image
left, right = Image.open(sys.argv[1]).convert("RGB"), Image.open(sys.argv[2]).convert("RGB")
gap = 24
both = Image.new("RGB", (left.width + gap + right.width, max(left.height, right.height)), (14, 22, 48))
both.paste(left, (0, 0))
both.paste(right, (left.width + gap, 0))
both.save(sys.argv[3], optimize=True)
EOF
    echo "$here/docs/screens.png"
    exit 0
fi

shot splash             --screen Splash --step 0.7
shot title              --screen IntroScreen --step 2
shot title-settings     --screen IntroScreen --step 2 --tap PlayScreen/MenuCard/SettingButton
shot title-exit         --screen IntroScreen --step 2 --tap PlayScreen/MenuCard/ExitButton
shot selection          --screen GameSelection --step 1
shot selection-settings --screen GameSelection --step 1 --tap SettingButton
shot selection-stats    --screen GameSelection --step 1 --tap StatsButton
shot selection-stats-reset --screen GameSelection --step 1 --tap StatsButton --tap StatisticsPanel/ResetButton
shot selection-computer --screen GameSelection --step 1 --tap ModeButtons/ComputerButton
shot selection-colour   --screen GameSelection --step 1 --tap ModeButtons/ComputerButton --tap ComputerMode/ColorButton
shot selection-local    --screen GameSelection --step 1 --tap ModeButtons/LocalButton --tap LocalMode/LocalPlayersButton/LocalP4
shot selection-name     --screen GameSelection --step 1 --tap ModeButtons/LocalButton --tap LocalMode/LocalPlayersButton/LocalP4 \
                        --tap LocalMode/LocalTxtPanel4/Panel/txtPlayer2
next=()
for page in 1 2 3 4 5 6 7 8 9 10 11; do
    shot "tutorial-$page" --screen InfoScreen --step 1 "${next[@]}"
    next+=(--tap NextButton)
done
shot match              --mode computer --seats 4 --step 3
shot match-local        --mode local --seats 4 --step 3
shot match-pause        --mode computer --seats 4 --step 3 --tap PauseButton
shot match-removal      --mode local --seats 4 --step 3 --tap RemovePlayerButton
shot match-removal-ask  --mode local --seats 4 --step 3 --tap RemovePlayerButton --tap RemovePlayerScreen/RemovePlayer2
shot match-playing      --mode computer --seats 4 --step 60 --autoplay
# The keyboard's focus ring: on a card of the selection screen, on a marked
# piece with the pieces' numbers, and on the pause screen's first button.
shot selection-keys     --screen GameSelection --step 1 --keys Tab,Tab,Tab
shot match-keys         --mode computer --seats 4 --step 1 --seed 6 --keys Space  # a six: all four marked
shot match-pause-keys   --mode computer --seats 4 --step 3 --keys P,Tab
shot match-over-ad      --mode computer --seats 2 --step 900 --autoplay
shot match-over         --mode computer --seats 2 --step 900 --autoplay --tap HouseInterstitial/Close
shot match-over-local   --mode local --seats 4 --step 1500 --autoplay --tap HouseInterstitial/Close
