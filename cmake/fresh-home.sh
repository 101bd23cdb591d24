#!/bin/sh
# Runs a command with a home folder and XDG folders of its own, made empty for
# this run in the system temporary folder and removed after it, so that no
# test or build step reads what an earlier run left or writes into the user's
# own folders. The command's exit status is this script's.
#   cmake/fresh-home.sh COMMAND [ARG...]
set -eu
dir="$(mktemp -d "${TMPDIR:-/tmp}/ludo-home.XXXXXX")"
trap 'rm -rf "$dir"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
mkdir "$dir/home" "$dir/cache" "$dir/data" "$dir/config" "$dir/state"
HOME="$dir/home" XDG_CACHE_HOME="$dir/cache" XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config" XDG_STATE_HOME="$dir/state"
# Python run from the source tree would leave compiled modules beside it.
PYTHONDONTWRITEBYTECODE=1
export HOME XDG_CACHE_HOME XDG_DATA_HOME XDG_CONFIG_HOME XDG_STATE_HOME PYTHONDONTWRITEBYTECODE
status=0
"$@" || status=$?
exit "$status"
