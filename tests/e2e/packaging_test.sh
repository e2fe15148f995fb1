#!/usr/bin/env bash
# What a site installs: the manual pages render without a warning (groff
# -ww, and mandoc -Tlint where it is installed), `cmake --install` puts the
# programs, the pages, the unit and its user in place, the unit passes
# systemd-analyze verify, and `cpack -G DEB` makes a package with the
# libraries the programs need as its dependencies and every file in it.
set -u
BUILD=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd) || exit 1
DIR=$(mktemp -d "${TMPDIR:-/tmp}/rds-pkg.XXXXXX")
trap 'rm -rf "$DIR"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
PAGES=(rdsctl psctl q47sim rdsrx rdsctl-cmd)
PROGRAMS=(rdsctl psctl q47sim rdsrx rdsctl-cmd)

for page in "${PAGES[@]}"; do
    src="$BUILD/man/$page.1"
    [ -s "$src" ] || fail "no page $src"
    warnings=$(groff -man -Tutf8 -ww -z "$src" 2>&1)
    [ -z "$warnings" ] || fail "groff on $page.1: $warnings"
    if command -v mandoc >/dev/null; then
        lint=$(mandoc -Tlint -W warning "$src" 2>&1) || fail "mandoc on $page.1: $lint"
    fi
    MANWIDTH=80 man -l "$src" 2>/dev/null | grep -q "^NAME" || fail "man -l $page.1 shows no NAME"
    grep -q "@VERSION@" "$src" && fail "$page.1 has no version filled in"
done

DESTDIR="$DIR/root" cmake --install "$BUILD" --prefix /usr >"$DIR/install.log" 2>&1 || fail "cmake --install: $(cat "$DIR/install.log")"
for prog in "${PROGRAMS[@]}"; do
    [ -x "$DIR/root/usr/bin/$prog" ] || fail "not installed: /usr/bin/$prog"
done
for page in "${PAGES[@]}"; do
    [ -s "$DIR/root/usr/share/man/man1/$page.1.gz" ] || fail "not installed: $page.1.gz"
done
UNIT="$DIR/root/usr/lib/systemd/system/rdsctl@.service"
[ -s "$UNIT" ] || fail "no unit"
grep -qx "ExecStart=/usr/bin/rdsctl --headless --socket /run/rdsctl/%i.sock --control-group rdsctl \$RDSCTL_OPTIONS" "$UNIT" ||
    fail "the unit's ExecStart: $(grep ExecStart "$UNIT")"
[ -s "$DIR/root/usr/lib/sysusers.d/rdsctl.conf" ] || fail "no sysusers entry"
[ -s "$DIR/root/usr/share/doc/rdscoder/README.md" ] || fail "no README"

if command -v systemd-analyze >/dev/null; then
    # An instance of the unit, running the program just installed.
    mkdir "$DIR/units"
    sed "s#/usr/bin/rdsctl#$DIR/root/usr/bin/rdsctl#" "$UNIT" > "$DIR/units/rdsctl@.service"
    cp "$DIR/units/rdsctl@.service" "$DIR/units/rdsctl@ttyUSB0.service"
    out=$(systemd-analyze verify --man=no "$DIR/units/rdsctl@ttyUSB0.service" 2>&1) || fail "systemd-analyze verify: $out"
    [ -z "$out" ] || fail "systemd-analyze verify: $out"
fi

if ! command -v dpkg-deb >/dev/null || ! command -v dpkg-shlibdeps >/dev/null; then
    echo "SKIP: the package needs dpkg-dev (scripts/install-deps)" >&2
    exit 77
fi
(cd "$DIR" && cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$DIR/pkg" >"$DIR/cpack.log" 2>&1) ||
    fail "cpack: $(cat "$DIR/cpack.log")"
deb=$(ls "$DIR"/pkg/rdscoder_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "cpack made no package: $(cat "$DIR/cpack.log")"
info=$(dpkg-deb -I "$deb")
depends=$(sed -n 's/^ Depends: //p' <<<"$info")
names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//')
for lib in libncursesw6 libtinfo6 libboost-context1.74.0 libstdc++6 libc6; do
    grep -qxF "$lib" <<<"$names" || fail "the package does not depend on $lib: $depends"
done
for script in postinst prerm postrm; do
    grep -q " $script " <<<"$info" || fail "no $script in the package"
done
contents=$(dpkg-deb -c "$deb")
for f in "${PROGRAMS[@]/#/./usr/bin/}" ./usr/lib/systemd/system/rdsctl@.service ./usr/lib/sysusers.d/rdsctl.conf \
    "${PAGES[@]/#/./usr/share/man/man1/}"; do
    case $f in ./usr/share/man/*) f="$f.1.gz" ;; esac
    grep -qF " $f" <<<"$contents" || fail "not in the package: $f"
done
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes; Depends: $depends"
echo "PASS"
