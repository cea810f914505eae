#!/usr/bin/env bash
# Builds the Release binary once and makes every way to ship it, in one folder
# (<build>/release, by default build-release/release):
#
#   setup_VERSION_amd64.deb                 CPack, for apt
#   setup-desktop-VERSION-1.x86_64.rpm      CPack, for dnf
#   setup-VERSION-1-x86_64.pkg.tar.zst      makepkg from the source tarball, for pacman
#   setup.run                               the self-unpacking single file
#   setup-VERSION.tar.gz                    the sources of HEAD (git archive)
#   SHA256SUMS
#
# Usage: packaging/release.sh [BUILD-FOLDER]
#
# Needs cmake, g++, git, gzip, rpmbuild (Debian: rpm), makepkg with bsdtar and
# zstd (Debian: makepkg libarchive-tools zstd). makepkg will not run as root:
# run as root, the script builds the Arch package as a throwaway system user
# that it removes again.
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
    echo "release.sh: warning: uncommitted changes are in the .deb, .rpm and setup.run" \
        "but not in the source tarball and the Arch package" >&2
fi

cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j2 --target setup setup-run

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[[ -n $version ]] || fail "$build/CMakeCache.txt names no project version"
maintainer=$(sed -n 's/^SETUP_MAINTAINER:STRING=//p' "$build/CMakeCache.txt")

rm -rf "$release"
mkdir -p "$release"

cpack --config "$build/CPackConfig.cmake" -B "$build/cpack"
cp "$build/setup.run" "$release/"

tarball=setup-$version.tar.gz
git -C "$source_dir" archive --format=tar.gz --prefix="setup-$version/" \
    -o "$release/$tarball" HEAD

# makepkg compiles the tarball's sources again, as the PKGBUILD does for anyone
# who builds it; it works in a folder of its own, from the PKGBUILD that CMake
# configured, with the tarball's sum written in.
arch_dir=$(mktemp -d)
arch_user=""
cleanup() {
    if [[ -n $arch_user ]]; then
        userdel "$arch_user" 2>/dev/null || true
    fi
    rm -rf "$arch_dir"
}
trap cleanup EXIT
cp "$build/packaging/arch/PKGBUILD" "$release/$tarball" "$arch_dir/"
sum=$(sha256sum "$release/$tarball" | cut -d' ' -f1)
sed -i "s/^sha256sums=('SKIP')\$/sha256sums=('$sum')/" "$arch_dir/PKGBUILD"
grep -q "^sha256sums=('$sum')\$" "$arch_dir/PKGBUILD" ||
    fail "$build/packaging/arch/PKGBUILD has no sha256sums=('SKIP') line to fill in"

# --nodeps: makepkg asks pacman for the makedepends, and a build machine of
# another family has no pacman database; cmake and g++ were checked above.
makepkg_command=(env "HOME=$arch_dir" CMAKE_BUILD_PARALLEL_LEVEL=2
    PKGEXT=.pkg.tar.zst "PKGDEST=$arch_dir/out"
    "PACKAGER=${maintainer:-Unknown Packager}"
    makepkg --nodeps --noconfirm --cleanbuild --force)
mkdir "$arch_dir/out"
if [[ $EUID -eq 0 ]]; then
    arch_user=setup-makepkg-$$
    useradd --system --no-create-home --home-dir "$arch_dir" --shell /usr/sbin/nologin \
        "$arch_user"
    chown -R "$arch_user:" "$arch_dir"
    chmod 755 "$arch_dir"
    (cd "$arch_dir" && runuser -u "$arch_user" -- "${makepkg_command[@]}")
else
    (cd "$arch_dir" && "${makepkg_command[@]}")
fi
cp "$arch_dir"/out/*.pkg.tar.zst "$release/"

(cd "$release" && sha256sum -- * >"$build/SHA256SUMS" && mv "$build/SHA256SUMS" .)
echo "release.sh: made in $release:"
ls -l "$release"
