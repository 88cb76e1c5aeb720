#!/usr/bin/env bash
# The Debian package holds exactly what "cmake --install" installs, under
# /usr (the manual page compressed, the copyright and changelog added), has
# the program's version, declares dependencies that apt can resolve on this
# machine and the optional helpers as recommendations, and lintian finds no
# error in it.
source "$(dirname "$0")/common.sh"

build_package
echo "lintian's verdict:" && sed -n '/^lintian:/,$p' "$WORK/package.log" | sed '$d'
[ "$(basename "$package")" = "scrivane_${SCRIVANE_VERSION:?}_$(dpkg --print-architecture).deb" ] ||
    fail "the package is named $package"
grep -q '^  E: ' "$WORK/package.log" && fail "lintian reported an error"

field() {
    dpkg-deb -f "$package" "$1"
}
[ "$(field Package)" = scrivane ] || fail "the package is called $(field Package)"
[ "$(field Version)" = "$SCRIVANE_VERSION" ] || fail "the package has version $(field Version)"
depends=$(field Depends)
for library in libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libc6 libstdc++6; do
    [[ $depends == *"$library ("* ]] || fail "Depends lacks $library: $depends"
done
[[ $depends != *-dev* ]] || fail "Depends names a development package: $depends"
recommends=$(field Recommends)
for helper in qt6-translations-l10n fonts-wqy-zenhei xdg-utils; do
    [[ $recommends == *"$helper"* ]] || fail "Recommends lacks $helper: $recommends"
done

# The package's files against the install tree.
install_into_prefix
(cd "$prefix" && find . -type f -printf '/usr/%P\n') |
    sed 's|^\(/usr/share/man/.*\)$|\1.gz|' >"$WORK/expected-files"
printf '%s\n' /usr/share/doc/scrivane/copyright /usr/share/doc/scrivane/changelog.gz >>"$WORK/expected-files"
sort -o "$WORK/expected-files" "$WORK/expected-files"
dpkg-deb --fsys-tarfile "$package" | tar -t | grep -v '/$' | sed 's|^\./|/|' | sort >"$WORK/package-files"
diff -u "$WORK/expected-files" "$WORK/package-files" || fail "the package's files differ from the install tree"
dpkg-deb --fsys-tarfile "$package" | tar -tv | awk '$2 != "root/root" { bad = 1 } END { exit bad }' ||
    fail "the package holds files not owned by root"

# apt resolves the dependencies without installing anything.
apt-get install --simulate --no-install-recommends "$package" >"$WORK/apt.log" 2>&1 ||
    { cat "$WORK/apt.log" >&2; fail "apt cannot resolve the package's dependencies"; }
grep -q '^Inst scrivane ' "$WORK/apt.log" || { cat "$WORK/apt.log" >&2; fail "apt would not install the package"; }
echo "the package holds the install tree; apt resolves it; lintian finds no error"
