#!/usr/bin/env bash
# Builds the Release binary once and makes every way to ship it, in one folder
# (<build>/release, by default build-release/release):
#
#   setup_VERSION_amd64.deb                 CPack, for apt
#   setup-desktop-VERSION-1.x86_64.rpm      CPack, for dnf
#   setup-VERSION-1-x86_64.pkg.tar.zst      makepkg from the source tarball, for pacman
#   setup                                   the static binary: the tool in one file
#   setup-VERSION.tar.gz                    the sources of HEAD (git archive)
#   SHA256SUMS
#
# Usage: packaging/release.sh [BUILD-FOLDER]
#
# Needs cmake, g++, git, gzip, rpmbuild (Debian: rpm), makepkg with bsdtar and
# zstd (Debian: makepkg libarchive-tools zstd). makepkg will not run as root:
# run as root, the script runs it as the user nobody, in a private folder that
# it removes afterwards.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$source_dir/build-release}")
release=$build/release

fail() {
    echo "release.sh: $*" >&2
    exit 1
}

for tool in cmake cpack git gzip rpmbuild makepkg bsdtar zstd sha256sum; do
    command -v "$tool" >/dev/null || fail "$tool not found on PATH"
done
git -C "$source_dir" rev-parse --verify -q HEAD >/dev/null ||
    fail "$source_dir is not a git checkout with a commit: the source tarball is made from HEAD"
if [[ -n $(git -C "$source_dir" status --porcelain --untracked-files=no) ]]; then
    echo "release.sh: warning: uncommitted changes are in the .deb, .rpm and setup" \
        "but not in the source tarball and the Arch package" >&2
fi

cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j2 --target setup

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[[ -n $version ]] || fail "$build/CMakeCache.txt names no project version"
maintainer=$(sed -n 's/^SETUP_MAINTAINER:STRING=//p' "$build/CMakeCache.txt")

rm -rf "$release"
mkdir -p "$release"

cpack --config "$build/CPackConfig.cmake" -B "$build/cpack"
cp "$build/setup" "$release/setup"

tarball=setup-$version.tar.gz
git -C "$source_dir" archive --format=tar.gz --prefix="setup-$version/" \
    -o "$release/$tarball" HEAD

# makepkg compiles the tarball's sources again, as the PKGBUILD does for anyone
# who builds it; it works in a folder of its own, from the PKGBUILD that CMake
# configured, with the tarball's sum written in.
arch_dir=$(mktemp -d)
trap 'rm -rf "$arch_dir"' EXIT
cp "$build/packaging/arch/PKGBUILD" "$release/$tarball" "$arch_dir/"
sum=$(sha256sum "$release/$tarball" | cut -d' ' -f1)
sed -i "s/^sha256sums=('SKIP')\$/sha256sums=('$sum')/" "$arch_dir/PKGBUILD"
grep -q "^sha256sums=('$sum')\$" "$arch_dir/PKGBUILD" ||
    fail "$build/packaging/arch/PKGBUILD has no sha256sums=('SKIP') line to fill in"
mkdir "$arch_dir/out"

# --nodeps: makepkg asks pacman for the makedepends, and a build machine of
# another family has no pacman database; cmake and g++ built the binary above.
# makepkg still wants a pacman to list the build machine's packages in
# .BUILDINFO: where there is none, `true` lists none, which is the truth.
pacman=pacman
command -v pacman >/dev/null || pacman=true
makepkg_command=(env "HOME=$arch_dir" CMAKE_BUILD_PARALLEL_LEVEL=2
    PKGEXT=.pkg.tar.zst "PKGDEST=$arch_dir/out" "PACMAN=$pacman"
    "PACKAGER=${maintainer:-Unknown Packager}"
    makepkg --nodeps --noconfirm --cleanbuild --force)
if [[ $EUID -eq 0 ]]; then
    # makepkg refuses root. nobody is on every family and owns no files, and
    # borrowing it leaves the system's user database as it was.
    id nobody >/dev/null 2>&1 || fail "run as root, the script needs the user nobody for makepkg"
    chown -R nobody: "$arch_dir"
    (cd "$arch_dir" && runuser -u nobody -- "${makepkg_command[@]}")
else
    (cd "$arch_dir" && "${makepkg_command[@]}")
fi
cp "$arch_dir"/out/*.pkg.tar.zst "$release/"

(cd "$release" && sha256sum -- * >"$build/SHA256SUMS" && mv "$build/SHA256SUMS" .)
echo "release.sh: made in $release:"
ls -l "$release"
