# Debian's own source packages, for the builds that compile a library for
# another target (the web page, Windows). Sourced by those builds' scripts;
# POSIX sh.
#
#   zk_debian_source PACKAGE DIR   unpacks Debian's source of PACKAGE into DIR
#                                  (once: an unpacked tree is kept) and prints
#                                  the tree's path
#
# The source packages come from the same registry as the binaries: without a
# deb-src entry one is added beside the system's own entry (needs root, or
# sudo). Messages go to standard error; the path alone to standard output.

zk_as_root() {
    if [ "$(id -u)" = 0 ]; then "$@"
    elif command -v sudo >/dev/null 2>&1; then sudo "$@"
    else
        echo "needs root for: $*" >&2
        exit 1
    fi
}

zk_debian_source_entry() {
    apt-get source --print-uris "$1" >/dev/null 2>&1 && return 0
    echo "adding a deb-src entry for Debian's registry" >&2
    entry=$(mktemp)
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$entry"
    else
        printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm bookworm-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' > "$entry"
    fi
    zk_as_root install -m 644 "$entry" /etc/apt/sources.list.d/debian-src.sources
    rm -f "$entry"
    zk_as_root apt-get update -q >&2
}

zk_debian_source() {
    # Source package names and their unpacked trees' names differ in case
    # only for some (libsdl2 unpacks as libsdl2-2.26.5+dfsg).
    tree=$(ls -d "$2/$1"-[0-9]*/ 2>/dev/null | head -n 1 || true)
    if [ -z "$tree" ]; then
        zk_debian_source_entry "$1"
        mkdir -p "$2"
        echo "fetching Debian's $1 source" >&2
        (cd "$2" && apt-get source -q "$1" >/dev/null) || {
            echo "apt-get source $1 failed" >&2
            return 1
        }
        tree=$(ls -d "$2/$1"-[0-9]*/ | head -n 1)
    fi
    echo "${tree%/}"
}
