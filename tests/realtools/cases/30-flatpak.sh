# shellcheck shell=bash
# shellcheck disable=SC2154 # REPO, ROOT, WORK, CASE_DIR, DRIVE_STATUS: set by run.sh and lib.sh
# Flatpak with a local repository standing in for Flathub: the tool's build
# names file:///srv/flathub/flathub.flatpakrepo, an unsigned remote. The tool
# runs as root here: flatpak's system installation answers an ordinary user
# only through polkit on the system bus, which a chroot does not have.
# bubblewrap's warnings inside a chroot do not stop an install.

flatpak_fixtures=$REPO/tests/realtools/fixtures/flatpak

# The repository is built in a copy of the root, so that the tool's own
# "apt install flatpak" in this root is the first; the copy's downloaded
# packages move over to spare downloading them twice.
flatpak_ready() {
    [[ -e $ROOT/srv/flathub/flathub.flatpakrepo ]] && return 0
    need_user
    local main=$ROOT builder
    builder=$(root_copy flatpak-builder)
    ROOT=$builder need_debs flatpak
    cp -r "$flatpak_fixtures" "$builder/var/tmp/flatpak-fixtures"
    ROOT=$builder root_run bash /var/tmp/flatpak-fixtures/build-repo.sh /var/tmp/flatpak-fixtures \
        >"$CASE_DIR/repository.log" 2>&1 || fail "the flatpak repository" "$CASE_DIR/repository.log"
    cp -a "$builder/srv/flathub" "$main/srv/flathub"
    cp "$builder"/var/cache/apt/archives/*.deb "$main/var/cache/apt/archives/"
    root_remove "$builder"
}

flatpak_tool() {
    tool_copy flatpak >/dev/null
    cp "$flatpak_fixtures/flatpaks.txt" "$ROOT/opt/flatpak/data/prompts/flatpaks.txt"
}

flatpak_has_app() {
    local apps
    apps=$(root_run flatpak list --app --columns=application)
    grep -qx "$1" <<<"$apps"
}

check_flathub_remote() {
    root_run flatpak remotes --columns=name,url >"$CASE_DIR/remotes" 2>&1 || true
    grep -qP '^flathub\tfile:///srv/flathub/repo/?$' "$CASE_DIR/remotes" ||
        fail "no flathub remote for the stand-in" "$CASE_DIR/remotes"
}

# "Yes" installs flatpak with the real apt and registers the remote; the next
# turn installs the app marked in the list.
flatpak_bootstrap_and_install() {
    flatpak_ready
    flatpak_tool
    ! deb_installed flatpak || fail "flatpak is installed before the tool installs it"
    drive bootstrap "Main Menu|Select and Install Flatpak Apps" \
        "Flatpak is not installed. Do you want to install it?|Yes" \
        "Main Menu|Select and Install Flatpak Apps" "Select Flatpak apps to install|Hello" \
        "Main Menu|Exit" -- root_run /opt/flatpak/setup
    check_status 0 "$DRIVE_STATUS" "the flatpak bootstrap"
    check_deb flatpak
    check_flathub_remote
    flatpak_has_app org.realtools.Hello || fail "org.realtools.Hello is not installed"
}

# An ID that no remote has gets flatpak's own error; the next app installs.
flatpak_missing_id() {
    flatpak_ready
    flatpak_tool
    drive missing "Main Menu|Select and Install Flatpak Apps" \
        "Select Flatpak apps to install|Missing|Cow" "Main Menu|Exit" -- root_run /opt/flatpak/setup
    check_status 0 "$DRIVE_STATUS" "installing a missing app"
    grep -q '^error: .*org\.realtools\.Missing' "$CASE_DIR/missing.err" ||
        fail "no flatpak error about org.realtools.Missing" "$CASE_DIR/missing.err"
    flatpak_has_app org.realtools.Cow || fail "org.realtools.Cow is not installed"
}

# flatpak already there but no flathub remote: the tool registers it before
# installing.
flatpak_without_remote() {
    flatpak_ready
    flatpak_tool
    root_run flatpak uninstall -y --all >"$CASE_DIR/uninstall.log" 2>&1
    root_run flatpak remote-delete flathub >>"$CASE_DIR/uninstall.log" 2>&1
    local remotes
    remotes=$(root_run flatpak remotes --columns=name)
    ! grep -qx flathub <<<"$remotes" || fail "flathub is still a remote"
    drive no_remote "Main Menu|Select and Install Flatpak Apps" \
        "Select Flatpak apps to install|Hello" "Main Menu|Exit" -- root_run /opt/flatpak/setup
    check_status 0 "$DRIVE_STATUS" "installing without a remote"
    check_flathub_remote
    flatpak_has_app org.realtools.Hello || fail "org.realtools.Hello is not installed"
}

run_case "Flatpak: Yes installs flatpak with apt and registers the remote; the next turn installs" \
    flatpak_bootstrap_and_install
run_case "Flatpak: a missing ID shows flatpak's error and the next app installs" \
    flatpak_missing_id
run_case "Flatpak: with flatpak but no flathub remote, the apps still install" \
    flatpak_without_remote
