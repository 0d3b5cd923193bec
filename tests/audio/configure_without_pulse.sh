#!/bin/sh
# A build configured where libpulse-dev is missing still configures, and says
# in one line that its pictures will be timed by one device buffer; a build
# that has libpulse-dev says nothing of it. The missing package is played by
# a pkg-config that knows every module but libpulse. Removes only the folder
# it made.
# Usage: configure_without_pulse.sh SOURCE_DIR
set -u
src=$1
real=$(command -v pkg-config) || { echo "no pkg-config"; exit 1; }
dir=$(mktemp -d "${TMPDIR:-/tmp}/zk-configure.XXXXXX") || exit 1
trap 'rm -rf "$dir"' EXIT
cat >"$dir/pkg-config" <<WRAP
#!/bin/sh
for arg in "\$@"; do
  case "\$arg" in libpulse*) exit 1 ;; esac
done
exec "$real" "\$@"
WRAP
chmod +x "$dir/pkg-config"

status=0
if ! cmake -S "$src" -B "$dir/without" -DBUILD_TESTING=OFF \
    -DPKG_CONFIG_EXECUTABLE="$dir/pkg-config" >"$dir/without.log" 2>&1; then
  echo "the configure without libpulse-dev failed:"; cat "$dir/without.log"; exit 1
fi
lines=$(grep -c 'libpulse-dev' "$dir/without.log")
if [ "$lines" -ne 1 ]; then
  echo "without libpulse-dev: $lines lines name it, not one:"; cat "$dir/without.log"; status=1
elif ! grep -q '^libpulse-dev not found: this build takes one device buffer' "$dir/without.log"; then
  echo "without libpulse-dev: the line does not say what the build does:"
  grep 'libpulse-dev' "$dir/without.log"; status=1
fi

if "$real" --exists libpulse; then
  cmake -S "$src" -B "$dir/with" -DBUILD_TESTING=OFF >"$dir/with.log" 2>&1 ||
    { echo "the configure with libpulse-dev failed:"; cat "$dir/with.log"; exit 1; }
  if grep -q 'libpulse-dev' "$dir/with.log"; then
    echo "with libpulse-dev the configure still names it:"; cat "$dir/with.log"; status=1
  fi
fi
exit $status
