# shellcheck shell=bash
# shellcheck disable=SC2154 # REPO, BUILD, ROOT, CASE_DIR, DRIVE_STATUS: set by run.sh and lib.sh
# shellcheck disable=SC2016 # dollar words meant for dpkg-query, bash and zsh in the root
# The distribution packages, made by packaging/release.sh from the suite's
# release build on this machine (a build: nothing is installed here), then
# installed and removed by each family's real tools: apt in a Debian root,
# and Debian's rpm and pacman into scratch roots inside it. Each installed
# setup runs to its family's main menu and "Exit".
#
# All of it happens in a copy of the root without the cmake --install layout
# that run.sh put in /usr/local, whose man page and completions would be found
# before the package's: the copy is a Debian machine with only the package.
# The last case removes the copy; pacman on its PATH would make any later run
# of the tool there an Arch one.

packages_dir=/var/tmp/packages

# Points ROOT at the copy, made on first use with the release folder in it.
packages_root() {
    local copy=$WORK/roots/packages leftover
    if [[ ! -d $copy ]]; then
        "$REPO/packaging/release.sh" "$BUILD" >"$CASE_DIR/release.log" 2>&1 ||
            fail "packaging/release.sh" "$CASE_DIR/release.log"
        copy=$(root_copy packages)
        for leftover in bin/setup share/man/man1/setup.1 share/bash-completion \
            share/zsh share/fish; do
            rm -rf "${copy:?}/usr/local/$leftover"
        done
        mkdir -p "$copy$packages_dir"
        cp "$BUILD"/release/* "$copy$packages_dir/"
        (cd "$copy$packages_dir" && sha256sum --quiet -c SHA256SUMS) >"$CASE_DIR/sums.log" 2>&1 ||
            fail "SHA256SUMS does not match the release files" "$CASE_DIR/sums.log"
    fi
    ROOT=$copy
}

packages_version() {
    sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt"
}

# The one file in the root's package folder that matches PATTERN.
package_file() {
    local -a found
    mapfile -t found < <(cd "$ROOT$packages_dir" && compgen -G "$1")
    ((${#found[@]} == 1)) || fail "${#found[@]} files match $1 in the release folder"
    printf '%s\n' "${found[0]}"
}

# Paths every package holds, then those of one family, sorted: what the
# package's own file list must show, folders left out. The catalogues and
# scripts are in the binary: no data folder ships.
packages_expected() {
    {
        printf '%s\n' /usr/bin/setup /usr/share/bash-completion/completions/setup \
            /usr/share/fish/vendor_completions.d/setup.fish /usr/share/man/man1/setup.1.gz
        case $1 in
        deb)
            printf '%s\n' /usr/share/zsh/vendor-completions/_setup_command \
                /usr/share/doc/setup/copyright /usr/share/doc/setup/changelog.gz \
                /usr/share/lintian/overrides/setup
            ;;
        rpm)
            printf '%s\n' /usr/share/zsh/site-functions/_setup_command \
                /usr/share/licenses/setup-desktop/LICENSE
            ;;
        arch)
            printf '%s\n' /usr/share/zsh/site-functions/_setup_command \
                /usr/share/licenses/setup/LICENSE
            ;;
        esac
    } | sort
}

# check_listing FAMILY INSTALLED-ROOT LISTING: the paths in LISTING that are
# not folders in INSTALLED-ROOT (a host path) are the family's expected ones.
check_listing() {
    local family=$1 installed=$2 listing=$3 path got
    got=$(while read -r path; do
        path=${path%/}
        [[ -d $installed$path && ! -L $installed$path ]] || printf '%s\n' "$path"
    done <"$listing" | sort)
    [[ $got == "$(packages_expected "$family")" ]] || {
        diff <(packages_expected "$family") <(printf '%s\n' "$got") || true
        fail "the $family package's file list is not the expected one" "$listing"
    }
}

# Every path under a folder of the root (a host path), its /proc, /sys, /dev,
# the home folders (where the shells keep their own state) and the package
# tools' own state and caches left out.
tree_listing() {
    (cd "$1" && find . -xdev \( -path ./proc -o -path ./sys -o -path ./dev -o -path ./run \
        -o -path ./root -o -path ./home \
        -o -path ./tmp -o -path ./var/tmp -o -path ./var/cache -o -path ./var/log \
        -o -path ./var/lib/apt -o -path ./var/lib/dpkg -o -path ./var/lib/rpm \
        -o -path ./var/lib/pacman \) -prune -o -print) | sort
}

# check_same_tree BEFORE-FILE AFTER-FILE WHAT: nothing added, nothing lost.
check_same_tree() {
    diff "$1" "$2" >"$CASE_DIR/tree.diff" || fail "$3: the file tree changed" "$CASE_DIR/tree.diff"
}

# Runs the setup a package put into the scratch root `$4` to its main menu and
# Exit, with a PATH that holds only a link to the family's package tool `$3`
# (the root's own apt would make any machine "debian"). `$1` names the run's
# log, `$2` the family whose menu must show.
run_packaged_menu() {
    local label=$1 family=$2 tool=$3 scratch=$4 bin=/opt/packages-$2-bin
    mkdir -p "$ROOT$bin"
    ln -sf "/usr/bin/$tool" "$ROOT$bin/$tool"
    RT_PATH=$bin RT_CWD=/tmp drive "$label" "Main Menu|Exit" -- root_run "$scratch/usr/bin/setup"
    check_status 0 "$DRIVE_STATUS" "setup from the $label package"
    check_main_menu "$CASE_DIR/$label.out" "$family"
    rm -rf "${ROOT:?}$bin"
}

# --- Debian: apt in the root -------------------------------------------------

# Installs with "apt install ./setup_*.deb"; the installed setup is found on
# PATH at /usr/bin and shows the Debian menu. The shells and man-db come first,
# so that the tree before the install is the one to return to.
packages_deb_install() {
    packages_root
    need_debs man-db bash-completion zsh fish
    tree_listing "$ROOT" >"$WORK/packages-deb-before"
    local deb version
    deb=$(package_file 'setup_*.deb')
    RT_CWD=$packages_dir root_run apt install -y "./$deb" >"$CASE_DIR/apt.log" 2>&1 ||
        fail "apt install ./$deb" "$CASE_DIR/apt.log"
    check_deb setup
    version=$(root_run dpkg-query -W -f='${Version}' setup)
    [[ $version == "$(packages_version)" ]] || fail "the package's version is $version"
    root_run dpkg-query -L setup >"$CASE_DIR/files"
    check_listing deb "$ROOT" "$CASE_DIR/files"

    [[ $(root_run sh -c 'command -v setup') == /usr/bin/setup ]] ||
        fail "setup on PATH is not /usr/bin/setup"
    RT_CWD=/tmp drive deb "Main Menu|Exit" -- root_run setup
    check_status 0 "$DRIVE_STATUS" "setup from the .deb"
    check_main_menu "$CASE_DIR/deb.out" debian
}

# man-db finds the page and shows the version; bash-completion's loader, zsh's
# compinit and fish each find the completion where Debian installs it.
packages_deb_man_and_completions() {
    packages_root
    check_deb setup
    [[ $(root_run man -w setup) == /usr/share/man/man1/setup.1.gz ]] ||
        fail "man -w setup: $(root_run man -w setup 2>&1)"
    root_run env MANWIDTH=80 man setup >"$CASE_DIR/man.txt" 2>&1 || fail "man setup" "$CASE_DIR/man.txt"
    check_has "$CASE_DIR/man.txt" "setup $(packages_version)"

    root_run bash -c '
        source /usr/share/bash-completion/bash_completion
        _completion_loader setup
        function=$(complete -p setup | sed -n "s/.* -F \([^ ]*\) .*/\1/p")
        offer() {
            COMP_WORDS=("$@")
            COMP_CWORD=$(($# - 1))
            COMPREPLY=()
            "$function" setup "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
            echo "${COMPREPLY[*]}"
        }
        offer setup ""
        offer setup install ""
        offer setup install --d' >"$CASE_DIR/bash.txt" 2>&1 || fail "bash completion" "$CASE_DIR/bash.txt"
    [[ $(cat "$CASE_DIR/bash.txt") == $'apply export history install show undo --dry-run --family --help --version\n--system --flatpak --drivers\n--drivers' ]] ||
        fail "bash completion offers other words" "$CASE_DIR/bash.txt"

    [[ $(root_run zsh -fc 'autoload -Uz compinit && compinit -D -u && print -r -- $_comps[setup]') == \
        _setup_command ]] || fail "zsh's compinit does not find _setup_command"
    root_run fish -c 'complete -C "setup install "' >"$CASE_DIR/fish.txt" 2>&1
    check_has "$CASE_DIR/fish.txt" "--flatpak"
}

# "apt remove --purge setup" takes every file of the package with it.
packages_deb_purge() {
    packages_root
    check_deb setup
    root_run apt remove --purge -y setup >"$CASE_DIR/apt.log" 2>&1 ||
        fail "apt remove --purge setup" "$CASE_DIR/apt.log"
    check_no_deb setup
    tree_listing "$ROOT" >"$CASE_DIR/tree-after"
    check_same_tree "$WORK/packages-deb-before" "$CASE_DIR/tree-after" "apt remove --purge setup"
}

# --- RPM: Debian's rpm into a scratch root ------------------------------------

# The scratch root has only an rpm database, and the package needs nothing
# but rpm's own features, so it installs without --nodeps. The installed
# setup runs from the Debian root with the real dnf as the one tool on PATH.
packages_rpm() {
    packages_root
    need_debs rpm dnf
    local scratch=/var/tmp/rpm-root rpmfile
    local -a rpm=(rpm --root "$scratch" --dbpath /var/lib/rpm)
    rpmfile=$(package_file 'setup-desktop-*.rpm')
    rm -rf "${ROOT:?}$scratch"
    mkdir -p "$ROOT$scratch"
    root_run "${rpm[@]}" --initdb
    tree_listing "$ROOT$scratch" >"$CASE_DIR/tree-before"

    root_run "${rpm[@]}" -i "$packages_dir/$rpmfile" >"$CASE_DIR/rpm.log" 2>&1 ||
        fail "rpm -i $rpmfile" "$CASE_DIR/rpm.log"
    [[ $(root_run "${rpm[@]}" -q --qf '%{VERSION}' setup-desktop) == "$(packages_version)" ]] ||
        fail "the rpm's version is not the project's"
    root_run "${rpm[@]}" -ql setup-desktop | grep -v '^/usr/lib/\.build-id' >"$CASE_DIR/files"
    check_listing rpm "$ROOT$scratch" "$CASE_DIR/files"
    root_run "${rpm[@]}" -V setup-desktop >"$CASE_DIR/verify.log" 2>&1 ||
        fail "rpm -V finds the installed files changed" "$CASE_DIR/verify.log"

    run_packaged_menu rpm fedora dnf "$scratch"

    root_run "${rpm[@]}" -e setup-desktop >>"$CASE_DIR/rpm.log" 2>&1 ||
        fail "rpm -e setup-desktop" "$CASE_DIR/rpm.log"
    # The base system's folders that the package does not own (Fedora's
    # filesystem package does) stay, empty.
    tree_listing "$ROOT$scratch" >"$CASE_DIR/tree-after"
    printf '%s\n' ./usr ./usr/bin ./usr/lib ./usr/share ./usr/share/licenses ./usr/share/man \
        ./usr/share/man/man1 >>"$CASE_DIR/tree-before"
    sort -o "$CASE_DIR/tree-before" "$CASE_DIR/tree-before"
    check_same_tree "$CASE_DIR/tree-before" "$CASE_DIR/tree-after" "rpm -e setup-desktop"
    rm -rf "${ROOT:?}$scratch"
}

# --- Arch: Debian's pacman into a scratch root --------------------------------

# The scratch root gets Arch's own signature levels, under which a local
# package file need not be signed.
packages_arch() {
    packages_root
    local scratch=/var/tmp/arch-root pkg
    need_debs pacman-package-manager
    pkg=$(package_file 'setup-*.pkg.tar.zst')
    mkdir -p "$ROOT$scratch/var/lib/pacman"
    printf '%s\n' '[options]' 'Architecture = auto' 'SigLevel = Required DatabaseOptional' \
        'LocalFileSigLevel = Optional' >"$ROOT/var/tmp/pacman.conf"
    tree_listing "$ROOT$scratch" >"$CASE_DIR/tree-before"
    local -a pacman=(pacman --config /var/tmp/pacman.conf --root "$scratch"
        --dbpath "$scratch/var/lib/pacman" --noconfirm)

    root_run "${pacman[@]}" -U "$packages_dir/$pkg" >"$CASE_DIR/pacman.log" 2>&1 ||
        fail "pacman -U $pkg" "$CASE_DIR/pacman.log"
    [[ $(root_run "${pacman[@]}" -Q setup) == "setup $(packages_version)-1" ]] ||
        fail "pacman -Q setup: $(root_run "${pacman[@]}" -Q setup 2>&1)"
    root_run "${pacman[@]}" -Ql setup | sed "s|^setup $scratch||" >"$CASE_DIR/files"
    check_listing arch "$ROOT$scratch" "$CASE_DIR/files"

    run_packaged_menu arch arch pacman "$scratch"

    root_run "${pacman[@]}" -R setup >>"$CASE_DIR/pacman.log" 2>&1 ||
        fail "pacman -R setup" "$CASE_DIR/pacman.log"
    tree_listing "$ROOT$scratch" >"$CASE_DIR/tree-after"
    check_same_tree "$CASE_DIR/tree-before" "$CASE_DIR/tree-after" "pacman -R setup"
    root_remove "$ROOT"
}

run_case "packages: apt installs the .deb; setup on PATH runs to the Debian menu and Exit" \
    packages_deb_install
run_case "packages: the .deb's man page and bash, zsh and fish completions are found" \
    packages_deb_man_and_completions
run_case "packages: apt remove --purge setup leaves no file behind" packages_deb_purge
run_case "packages: rpm installs the .rpm in a scratch root, lists its files, runs, erases" \
    packages_rpm
run_case "packages: pacman installs the Arch package in a scratch root, lists it, runs, removes" \
    packages_arch
