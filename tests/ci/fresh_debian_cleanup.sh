#!/usr/bin/env bash
# .ci/fresh-debian must remove what it made and nothing else, also when
# debootstrap fails at once or half way: the folder named by ZK_FRESH_ROOT
# and whatever it held before stay as they were. A stand-in debootstrap on
# PATH fails every time, so no mount is ever made and nothing is fetched.
#
#   fresh_debian_cleanup.sh PATH/TO/.ci/fresh-debian
set -euo pipefail
script=$1
[ "$(id -u)" -eq 0 ] || { echo "skipped: the script runs as root only"; exit 77; }
[ -r /etc/apt/sources.list.d/debian.sources ] ||
  { echo "skipped: no /etc/apt/sources.list.d/debian.sources for the script to read"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf --one-file-system "$work"' EXIT
mkdir "$work/bin"
# Fails at once, or (PARTIAL=1) after writing part of a root.
cat >"$work/bin/debootstrap" <<'STANDIN'
#!/bin/sh
if [ "${PARTIAL:-0}" = 1 ]; then mkdir -p "$3/etc" && echo fresh >"$3/etc/hostname"; fi
echo "E: no registry here" >&2
exit 1
STANDIN
chmod +x "$work/bin/debootstrap"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# Every entry with its kind and mode, and a file's size.
listing() { (cd "$1" && find . \( -type f -printf '%p f %s %m\n' \) -o -printf '%p %y %m\n' | sort); }

# case: what ZK_FRESH_ROOT names before the run, what the stand-in does, and
# whether the root is to be kept.
cases=(
  "user_files  at_once  remove"
  "user_files  partial  remove"
  "empty       at_once  remove"
  "empty       partial  remove"
  "user_files  partial  keep"
)
for c in "${cases[@]}"; do
  read -r before debootstrap keep <<<"$c"
  dir="$work/$before-$debootstrap-$keep"
  mkdir "$dir"
  if [ "$before" = user_files ]; then
    mkdir "$dir/notes"
    echo "a user's work" >"$dir/notes/todo.txt"
    echo "more" >"$dir/keep.me"
  fi
  was=$(listing "$dir")
  status=0
  env PATH="$work/bin:$PATH" ZK_FRESH_ROOT="$dir" PARTIAL=$([ "$debootstrap" = partial ] && echo 1 || echo 0) \
    ZK_KEEP_ROOT=$([ "$keep" = keep ] && echo 1 || echo 0) \
    "$script" true >"$work/out" 2>&1 || status=$?
  [ "$status" -ne 0 ] || fail "$c: a failed debootstrap must fail the run"
  [ -d "$dir" ] || { fail "$c: ZK_FRESH_ROOT's folder was removed"; continue; }
  if [ "$keep" = keep ]; then
    made=$(find "$dir" -mindepth 1 -maxdepth 1 -type d -name 'zk-fresh-*' | wc -l)
    [ "$made" = 1 ] || fail "$c: expected the kept root as one new folder inside, found $made"
    grep -q "root kept in $dir/zk-fresh-" "$work/out" || fail "$c: where the root was kept is not said"
    rm -rf --one-file-system "$dir"/zk-fresh-*
  fi
  [ "$(listing "$dir")" = "$was" ] || {
    fail "$c: the folder's contents changed"
    diff <(echo "$was") <(listing "$dir") || true
  }
done

# A folder that does not exist is refused with one line, before anything is made.
status=0
env PATH="$work/bin:$PATH" ZK_FRESH_ROOT="$work/missing" "$script" true >"$work/out" 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "missing folder: status $status, expected 2"
[ "$(wc -l <"$work/out")" -eq 1 ] && grep -q "is not a folder" "$work/out" ||
  fail "missing folder: expected one line, got: $(cat "$work/out")"
[ ! -e "$work/missing" ] || fail "missing folder: it was made"

[ "$failures" -eq 0 ] && echo "ok: fresh-debian removes only what it made" || exit 1
