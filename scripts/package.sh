#!/usr/bin/env bash
# Builds the Debian package of Scrivane: a release build in build-release/,
# installed under /usr, becomes build-release/scrivane_<version>_<arch>.deb,
# its dependencies taken from the shared libraries the program links, and is
# checked with lintian.
#
# Usage: scripts/package.sh [--build-dir DIR] [--output DIR] [--no-lintian]
#   --build-dir DIR  package the program already built in DIR instead of
#                    building a release (the tests package the build they test)
#   --output DIR     where the package goes (default: the build folder)
#   --no-lintian     leave out the check (lintian fails the script on an error)
# The package's path is the last line of the output.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build=
output=
lintian=true
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) build=$(realpath -m "$2"); shift 2 ;;
    --output) output=$(realpath -m "$2"); shift 2 ;;
    --no-lintian) lintian=false; shift ;;
    *) echo "usage: $0 [--build-dir DIR] [--output DIR] [--no-lintian]" >&2; exit 2 ;;
  esac
done
umask 022
debian="$root/packaging/debian"

if [ -z "$build" ]; then
  "$root/scripts/install-deps.sh" >&2
  build="$root/build-release"
  # Built with Debian's hardening flags, as Debian's own packages are.
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
  BUILD_TYPE=Release BUILD_DIR="$build" "$root/scripts/build.sh" scrivane >&2
fi
[ -x "$build/scrivane" ] || { echo "no program built in $build" >&2; exit 1; }
output=${output:-$build}

# The package's version is the one the About box shows, and the changelog
# must have an entry for it.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
logged=$(dpkg-parsechangelog -l "$debian/changelog" -S Version)
if [ "$version" != "$logged" ]; then
  echo "The program's version is $version but packaging/debian/changelog ends at $logged: add an entry." >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree="$work/tree"
DESTDIR="$tree" cmake --install "$build" --prefix /usr >/dev/null

# As Debian's own packaging tools leave them: the program stripped, the
# manual page and the changelog compressed, the copyright beside it.
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$tree/usr/bin/scrivane"
gzip -9n "$tree/usr/share/man/man1/scrivane.1"
doc="$tree/usr/share/doc/scrivane"
mkdir -p "$doc"
install -m 644 "$debian/copyright" "$doc/copyright"
gzip -9nc "$debian/changelog" >"$doc/changelog.gz"

# The control file: dependencies from the linked libraries, the other
# fields from packaging/debian/control and the changelog.
mkdir -p "$work/source/debian" "$tree/DEBIAN"
cp "$debian/control" "$debian/changelog" "$work/source/debian/"
(
  cd "$work/source"
  dpkg-shlibdeps -Tdebian/substvars "$tree/usr/bin/scrivane"
  dpkg-gencontrol -pscrivane -P"$tree" -fdebian/files
)
(cd "$tree" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$tree/DEBIAN/md5sums"
chmod 644 "$tree/DEBIAN/control" "$tree/DEBIAN/md5sums"

mkdir -p "$output"
package="$output/scrivane_${version}_$(dpkg --print-architecture).deb"
dpkg-deb --root-owner-group -Zxz --build "$tree" "$package" >/dev/null
if $lintian; then
  echo "lintian:" >&2
  lintian --fail-on error --display-info "$package" | sed 's/^/  /' >&2
fi
echo "$package"
