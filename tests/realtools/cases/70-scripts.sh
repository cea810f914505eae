# shellcheck shell=bash
# shellcheck disable=SC2154 # REPO, ROOT, CASE_DIR: set by run.sh and lib.sh
# The install scripts of data/scripts, as installed under /usr/local, run by
# the user in a network namespace without a route (unshare --net): offline,
# each must fail saying that a download failed and leave no apt source or key
# behind. Then, with a curl earlier on PATH that makes every download succeed
# and the apt step failing (apt reaches no archive offline), each script that
# adds a source and key must take them away again. Afterwards apt-get update,
# with the network, must stay clean.

scripts_folder=/usr/local/lib/setup/data/scripts
fake_curl_folder=/opt/fake-curl
# What "the download failed" may be worded as.
download_failed='(could not|couldn.t|cannot|can.t|failed to|unable to) (download|fetch)|download(ing)?( of [^ ]+)? (failed|did not)'

scripts_ready() {
    need_user
    need_debs curl ca-certificates
    mkdir -p "$ROOT$fake_curl_folder"
    cp "$REPO/tests/realtools/fixtures/scripts/curl" "$ROOT$fake_curl_folder/curl"
    chmod 0755 "$ROOT$fake_curl_folder/curl"
}

apt_folders=(/etc/apt/sources.list.d /etc/apt/keyrings /usr/share/keyrings)

# The files where apt sources and keys live, with their sizes.
apt_state() {
    root_run find "${apt_folders[@]}" -mindepth 1 -printf '%p %s\n' 2>/dev/null | sort || true
}

# Fails when a file came or changed since BEFORE; new files are removed first,
# so that a script's leftovers do not break apt for the cases after it.
check_apt_unchanged() {
    local before=$1 after path
    after=$(apt_state)
    [[ $after == "$before" ]] && return 0
    while read -r path _; do
        grep -qF "$path " <<<"$before" || rm -rf "${ROOT:?}$path"
    done <<<"$after"
    fail "left behind: $(diff <(printf '%s\n' "$before") <(printf '%s\n' "$after") || true)"
}

check_apt_update_clean() {
    root_run apt-get update -q >"$CASE_DIR/apt-update.log" 2>&1 ||
        fail "apt-get update failed" "$CASE_DIR/apt-update.log"
    ! grep -qE '^(W|E):' "$CASE_DIR/apt-update.log" ||
        fail "apt-get update warns" "$CASE_DIR/apt-update.log"
}

# scripts_offline NAME: NAME.sh without a network.
scripts_offline() {
    scripts_ready
    local before status=0
    before=$(apt_state)
    RT_NET=none user_run bash "$scripts_folder/$1.sh" </dev/null >"$CASE_DIR/script.log" 2>&1 ||
        status=$?
    cat "$CASE_DIR/script.log"
    check_failed "$status" "$1.sh offline"
    grep -qiE "$download_failed" "$CASE_DIR/script.log" ||
        fail "$1.sh does not say that the download failed" "$CASE_DIR/script.log"
    check_apt_unchanged "$before"
    check_apt_update_clean
}

# scripts_apt_fails NAME: NAME.sh with every download succeeding and apt failing.
scripts_apt_fails() {
    scripts_ready
    local before status=0
    before=$(apt_state)
    rm -f "$ROOT/tmp/fake-curl.log"
    RT_NET=none RT_PATH=$fake_curl_folder:$RT_USER_PATH user_run bash "$scripts_folder/$1.sh" \
        </dev/null >"$CASE_DIR/script.log" 2>&1 || status=$?
    cat "$CASE_DIR/script.log"
    check_failed "$status" "$1.sh with apt failing"
    [[ -s $ROOT/tmp/fake-curl.log ]] || fail "$1.sh downloaded nothing"
    # The failure must be apt's, after the source and key were in place.
    grep -qE '^E: ' "$CASE_DIR/script.log" || fail "$1.sh did not reach a failing apt step"
    check_apt_unchanged "$before"
    check_apt_update_clean
}

for script in "$REPO"/data/scripts/*.sh; do
    script=$(basename "$script" .sh)
    run_case "$script.sh offline: fails saying the download failed, leaves no source or key" \
        scripts_offline "$script"
done
for script in docker tailscale openvpn3; do
    run_case "$script.sh with apt failing after the downloads: takes its source and key away" \
        scripts_apt_fails "$script"
done
