# shellcheck shell=bash
# shellcheck disable=SC2154 # REPO, ROOT, CASE_DIR: set by run.sh and lib.sh
# The install scripts built into setup, as `setup show` prints them into a
# folder of the root (each sources the common.bash beside it), run by the user
# in a network namespace without a route (unshare --net): offline, each must
# fail saying that a download failed and leave no apt source or key behind.
# Then, with a curl earlier on PATH that makes every download succeed
# and the apt step failing (apt reaches no archive offline), each script that
# adds a source and key must take them away again. Afterwards apt-get update,
# with the network, must stay clean.

scripts_folder=/var/tmp/setup-scripts
fake_curl_folder=/opt/fake-curl
# What "the download failed" may be worded as.
download_failed='(could not|couldn.t|cannot|can.t|failed to|unable to) (download|fetch)|download(ing)?( of [^ ]+)? (failed|did not)'

scripts_ready() {
    need_user
    local name
    if [[ ! -d $ROOT$scripts_folder ]]; then
        mkdir -p "$ROOT$scripts_folder.new"
        for name in "$REPO"/data/scripts/*; do
            name=${name##*/}
            root_run setup show "$name" >"$ROOT$scripts_folder.new/$name" ||
                fail "setup show $name"
            cmp -s "$REPO/data/scripts/$name" "$ROOT$scripts_folder.new/$name" ||
                fail "setup show $name does not print data/scripts/$name"
        done
        mv "$ROOT$scripts_folder.new" "$ROOT$scripts_folder"
    fi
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

# A file's bytes, mode and owner, in the root.
file_state() {
    root_run stat -c '%a %U:%G %s' "$1" && root_run sha256sum "$1"
}

# Ctrl-C during an apt step of docker.sh: SIGINT to the whole process group, as
# a terminal sends it, while apt-get update runs (held there by a Pre-Invoke
# hook). The key the run added goes; the user's own docker.sources, replaced
# by the run, comes back byte for byte with its mode and owner; the script
# ends by SIGINT.
scripts_ctrl_c() {
    scripts_ready
    local sources=/etc/apt/sources.list.d/docker.sources before state_before pid="" status=0
    printf '%s\n' "# the user's own, switched off" "Types: deb" \
        "URIs: https://download.docker.com/linux/debian" "Suites: bookworm" \
        "Components: stable" "Enabled: no" >"$ROOT$sources"
    root_run chown "root:$RT_USER" "$sources"
    root_run chmod 0640 "$sources"
    before=$(apt_state)
    state_before=$(file_state "$sources")
    rm -f "$ROOT/tmp/apt-step"
    printf '%s\n' 'APT::Update::Pre-Invoke { "touch /tmp/apt-step; sleep 60"; };' \
        >"$ROOT/etc/apt/apt.conf.d/99realtools-hold"
    RT_NET=none RT_PATH=$fake_curl_folder:$RT_USER_PATH user_run bash "$scripts_folder/docker.sh" \
        </dev/null >"$CASE_DIR/script.log" 2>&1 &
    local runner=$!
    for _ in $(seq 300); do
        [[ -e $ROOT/tmp/apt-step ]] && break
        sleep 0.1
    done
    [[ -e $ROOT/tmp/apt-step ]] || { rm -f "$ROOT/etc/apt/apt.conf.d/99realtools-hold"; fail "docker.sh never reached apt-get update" "$CASE_DIR/script.log"; }
    pid=$(pgrep -f -- "bash $scripts_folder/docker.sh" | head -n 1)
    kill -INT -- "-$(ps -o pgid= -p "$pid" | tr -d ' ')"
    wait "$runner" || status=$?
    rm -f "$ROOT/etc/apt/apt.conf.d/99realtools-hold"
    cat "$CASE_DIR/script.log"
    check_status 130 "$status" "docker.sh after Ctrl-C"
    check_has "$CASE_DIR/script.log" "docker.sh: stopped by SIGINT; removing what this run added: /etc/apt/keyrings/docker.asc"
    check_has "$CASE_DIR/script.log" "docker.sh: stopped by SIGINT; putting back what this run replaced: $sources"
    [[ $(file_state "$sources") == "$state_before" ]] ||
        fail "$sources is not as it was: $(file_state "$sources") against $state_before"
    check_apt_unchanged "$before"
    check_apt_update_clean
    rm -f "$ROOT$sources"
}

# A flat apt repository in /srv/docker-apt of stand-ins for Docker's packages;
# docker-ce needs rt-absent, which none serves, when $1 is "broken".
docker_apt_repository() {
    root_run bash -s "$1" >>"$CASE_DIR/repository.log" 2>&1 <<'SCRIPT'
set -euo pipefail
rm -rf /srv/docker-apt /var/tmp/docker-debs
mkdir -p /srv/docker-apt /var/tmp/docker-debs
deb() {  # NAME [FIELD...]
    local tree=/var/tmp/docker-debs/$1
    mkdir -p "$tree/DEBIAN" "$tree/usr/share/realtools"
    printf '%s\n' "Package: $1" "Version: 1" "Architecture: all" \
        "Maintainer: setup tests <root@localhost>" "${@:2}" \
        "Description: stand-in for the setup tool's tests" >"$tree/DEBIAN/control"
    echo "$1" >"$tree/usr/share/realtools/$1"
    dpkg-deb --root-owner-group -b "$tree" "/var/tmp/docker-debs/$1.deb" >/dev/null
}
deb docker.io
[[ $1 == broken ]] && deb docker-ce "Depends: rt-absent" || deb docker-ce "Conflicts: docker.io"
for name in docker-ce-cli containerd.io docker-buildx-plugin docker-compose-plugin; do deb "$name"; done
cd /srv/docker-apt
for name in docker-ce docker-ce-cli containerd.io docker-buildx-plugin docker-compose-plugin; do
    cp "/var/tmp/docker-debs/$name.deb" .
    dpkg-deb -f "$name.deb"
    echo "Filename: ./$name.deb"
    echo "Size: $(stat -c %s "$name.deb")"
    echo "SHA256: $(sha256sum "$name.deb" | cut -d' ' -f1)"
    echo
done >Packages
{
    echo "Date: $(date -Ru)"
    echo "SHA256:"
    echo " $(sha256sum Packages | cut -d' ' -f1) $(stat -c %s Packages) Packages"
} >Release
echo 'deb [trusted=yes] file:/srv/docker-apt ./' >/etc/apt/sources.list.d/docker-realtools.list
apt-get update -q
dpkg -i /var/tmp/docker-debs/docker.io.deb
SCRIPT
}

# docker.sh's own install step, sourced and run by the user with the real apt:
# with docker.io installed, a failing install keeps it, a working one replaces it.
scripts_docker_apt_transaction() {
    scripts_ready
    local step="source $scripts_folder/docker.sh; apt_os=debian; install_docker_debs" status=0
    docker_apt_repository broken || fail "the stand-in repository" "$CASE_DIR/repository.log"
    user_run bash -c "$step" </dev/null >"$CASE_DIR/broken.log" 2>&1 || status=$?
    cat "$CASE_DIR/broken.log"
    check_failed "$status" "the install with docker-ce broken"
    check_deb docker.io
    check_no_deb docker-ce
    docker_apt_repository working || fail "the stand-in repository" "$CASE_DIR/repository.log"
    status=0
    user_run bash -c "$step" </dev/null >"$CASE_DIR/working.log" 2>&1 || status=$?
    cat "$CASE_DIR/working.log"
    check_status 0 "$status" "the install with docker-ce working"
    check_no_deb docker.io
    check_deb docker-ce
    root_run apt-get purge -y -q docker-ce docker-ce-cli containerd.io docker-buildx-plugin \
        docker-compose-plugin >>"$CASE_DIR/repository.log" 2>&1
    rm -rf "$ROOT/etc/apt/sources.list.d/docker-realtools.list" "$ROOT/srv/docker-apt"
    root_run apt-get update -q >>"$CASE_DIR/repository.log" 2>&1
}

# The same with Debian's dnf and rpm: podman-docker installed, which declares
# a conflict with docker-ce as Fedora's does.
scripts_docker_dnf_transaction() {
    scripts_ready
    need_debs dnf rpm createrepo-c
    local step="source $scripts_folder/docker.sh; install_docker_rpms" status=0
    root_run bash -s >"$CASE_DIR/rpms.log" 2>&1 <<'SCRIPT' || fail "the rpm stand-ins" "$CASE_DIR/rpms.log"
set -euo pipefail
top=/var/tmp/docker-rpmbuild
rm -rf "$top" /srv/docker-rpms /srv/docker-rpms-broken
mkdir -p "$top/SPECS" /srv/docker-rpms /srv/docker-rpms-broken /etc/yum.repos.d /opt/dnf-bin
rpm_build() {  # NAME [TAG...]
    local name=$1
    shift
    {
        printf '%s\n' "Name: $name" "Version: 1" "Release: 1" \
            "Summary: stand-in for the setup tool's tests" "License: MIT" "BuildArch: noarch" \
            "AutoReq: no" "$@" "%description" "Stand-in for the setup tool's tests." \
            "%install" "mkdir -p %{buildroot}/usr/share/realtools" \
            "echo $name >%{buildroot}/usr/share/realtools/$name" "%files" "/usr/share/realtools/$name"
    } >"$top/SPECS/$name.spec"
    rpmbuild --quiet --define "_topdir $top" -bb "$top/SPECS/$name.spec"
}
rpm_build podman-docker "Conflicts: docker-ce"
for name in docker-ce-cli containerd.io docker-buildx-plugin docker-compose-plugin; do rpm_build "$name"; done
cp "$top"/RPMS/noarch/docker-*.rpm "$top"/RPMS/noarch/containerd*.rpm /srv/docker-rpms-broken/
rpm_build docker-ce "Requires: rt-absent"
cp "$top"/RPMS/noarch/docker-ce-1-1.noarch.rpm /srv/docker-rpms-broken/
rpm_build docker-ce
cp "$top"/RPMS/noarch/docker-*.rpm "$top"/RPMS/noarch/containerd*.rpm /srv/docker-rpms/
createrepo_c --quiet /srv/docker-rpms
createrepo_c --quiet /srv/docker-rpms-broken
rpm -i --nodeps "$top"/RPMS/noarch/podman-docker-1-1.noarch.rpm
ln -sf /usr/bin/sudo /usr/bin/dnf /usr/bin/rpm /opt/dnf-bin/
SCRIPT
    docker_repo() {
        printf '%s\n' '[docker-realtools]' 'name=docker stand-ins' "baseurl=file:///srv/$1" \
            'gpgcheck=0' 'metadata_expire=0' >"$ROOT/etc/yum.repos.d/docker-realtools.repo"
    }
    docker_repo docker-rpms-broken
    RT_PATH=/opt/dnf-bin user_run /bin/bash -c "$step" </dev/null >"$CASE_DIR/broken.log" 2>&1 ||
        status=$?
    cat "$CASE_DIR/broken.log"
    check_failed "$status" "the install with docker-ce broken"
    root_run rpm -q podman-docker >/dev/null || fail "podman-docker went with the failed install"
    ! root_run rpm -q docker-ce >/dev/null || fail "docker-ce is installed after the failed install"
    docker_repo docker-rpms
    status=0
    RT_PATH=/opt/dnf-bin user_run /bin/bash -c "$step" </dev/null >"$CASE_DIR/working.log" 2>&1 ||
        status=$?
    cat "$CASE_DIR/working.log"
    check_status 0 "$status" "the install with docker-ce working"
    ! root_run rpm -q podman-docker >/dev/null || fail "podman-docker stayed beside docker-ce"
    root_run rpm -q docker-ce >/dev/null || fail "docker-ce is not installed"
    rm -f "$ROOT/etc/yum.repos.d/docker-realtools.repo"
}

# The real wget follows a redirect from https to plain http, --https-only or
# not: the scripts' downloads must refuse it, and still follow one to https.
# scripts_apt_fails_with_own_sources HOW: docker.sh run by the user, with the
# downloads succeeding and apt failing, over the user's own switched-off
# docker.sources: a file (HOW=refused: sudo refuses the copy that puts it
# back) or a link to a file beside it (HOW=link).
scripts_apt_fails_with_own_sources() {
    scripts_ready
    local sources=/etc/apt/sources.list.d/docker.sources own=/etc/apt/docker-own.sources
    local before state_before kept status=0 path=$fake_curl_folder:$RT_USER_PATH
    printf '%s\n' "# the user's own, switched off" "Types: deb" \
        "URIs: https://download.docker.com/linux/debian" "Suites: bookworm" \
        "Components: stable" "Enabled: no" >"$ROOT$own"
    if [[ $1 == link ]]; then
        ln -sfn "$own" "$ROOT$sources"
    else
        mv "$ROOT$own" "$ROOT$sources"
        # sudo refusing, as it does when a password prompt timed out.
        mkdir -p "$ROOT/opt/refusing-sudo"
        printf '%s\n' '#!/bin/sh' \
            'case "$*" in "cp -P -p --remove-destination "*) echo "sudo: a password is required" >&2; exit 1;; esac' \
            'exec /usr/bin/sudo "$@"' >"$ROOT/opt/refusing-sudo/sudo"
        chmod 0755 "$ROOT/opt/refusing-sudo/sudo"
        path=/opt/refusing-sudo:$path
    fi
    before=$(apt_state)
    local original=$sources
    [[ $1 != link ]] || original=$own
    state_before=$(sha256sum <"$ROOT$original")
    RT_NET=none RT_PATH=$path user_run bash "$scripts_folder/docker.sh" \
        </dev/null >"$CASE_DIR/script.log" 2>&1 || status=$?
    cat "$CASE_DIR/script.log"
    check_failed "$status" "docker.sh with apt failing"
    if [[ $1 == link ]]; then
        [[ -L $ROOT$sources && $(readlink "$ROOT$sources") == "$own" ]] ||
            fail "$sources is not the link to $own again: $(ls -l "$ROOT$sources")"
        [[ $(sha256sum <"$ROOT$own") == "$state_before" ]] || fail "$own changed"
        check_apt_unchanged "$before"
    else
        check_has "$CASE_DIR/script.log" "docker.sh: could not put back $sources; what was there is kept in "
        kept=$(sed -n "s|^docker.sh: could not put back $sources; what was there is kept in ||p" \
            "$CASE_DIR/script.log")
        [[ -f $ROOT$kept && $(sha256sum <"$ROOT$kept") == "$state_before" ]] ||
            fail "the saved copy $kept is gone or not what was there"
        root_run cp -p --remove-destination "$kept" "$sources"
        rm -rf "$ROOT/opt/refusing-sudo" "${ROOT:?}${kept%/*}"
        check_apt_unchanged "$before"
    fi
    rm -f "$ROOT$sources" "$ROOT$own"
    check_apt_update_clean
}

# docker.sh run by root on a system without sudo (a Debian installed with a
# root password), the downloads succeeding and apt failing: every step runs
# as root itself, and what it added is taken away again.
scripts_as_root_without_sudo() {
    scripts_ready
    local before status=0
    before=$(apt_state)
    mv "$ROOT/usr/bin/sudo" "$ROOT/usr/bin/sudo.away"
    RT_NET=none RT_PATH=$fake_curl_folder:$RT_ROOT_PATH root_run bash "$scripts_folder/docker.sh" \
        </dev/null >"$CASE_DIR/script.log" 2>&1 || status=$?
    mv "$ROOT/usr/bin/sudo.away" "$ROOT/usr/bin/sudo"
    cat "$CASE_DIR/script.log"
    check_failed "$status" "docker.sh as root with apt failing"
    check_lacks "$CASE_DIR/script.log" "sudo"
    grep -qE '^E: ' "$CASE_DIR/script.log" || fail "docker.sh did not reach a failing apt step"
    check_has "$CASE_DIR/script.log" "docker.sh: a step failed; removing what this run added: /etc/apt/keyrings/docker.asc /etc/apt/sources.list.d/docker.sources"
    check_apt_unchanged "$before"
    check_apt_update_clean
}

# A local server in a network namespace of its own answers both.
scripts_wget_redirects() {
    scripts_ready
    need_debs wget
    local tls=$ROOT/srv/tls log=$CASE_DIR/redirects.log
    rm -rf "$tls"
    mkdir -p "$tls" "$ROOT/opt/wget-only"
    ln -sf /usr/bin/wget "$ROOT/opt/wget-only/wget"
    openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 \
        -addext subjectAltName=IP:127.0.0.1 -keyout "$tls/key.pem" -out "$tls/cert.pem" \
        >"$CASE_DIR/openssl.log" 2>&1 || fail "the test certificate" "$CASE_DIR/openssl.log"
    printf 'ca_certificate = /srv/tls/cert.pem\n' >"$tls/wgetrc"
    chmod a+r "$tls/cert.pem" "$tls/wgetrc"
    timeout 120 unshare --net bash "$REPO/tests/realtools/fixtures/scripts/redirects.sh" "$ROOT" \
        "$scripts_folder/common.bash" >"$log" 2>&1 || fail "the redirect server" "$log"
    cat "$log"
    # What the guard is for: wget alone goes on to plain http.
    check_has "$log" "wget-to-http reached: 8080 /file"
    check_has "$log" "script-to-http status 1"
    check_has "$log" "script-to-http said: bash: download failed: https://127.0.0.1:8443/to-http redirects to http://127.0.0.1:8080/file, which is not HTTPS; not followed."
    check_lacks "$log" "script-to-http reached: 8080"
    check_has "$log" "script-to-https status 0"
    check_has "$log" "script-to-https reached: 8443 /file"
    check_has "$log" "script-to-https got: payload"
}

for script in "$REPO"/data/scripts/*.sh; do
    script=$(basename "$script" .sh)
    run_case "$script.sh offline: fails saying the download failed, leaves no source or key" \
        scripts_offline "$script"
done
run_case "docker.sh: Ctrl-C during apt-get update takes its key away, puts the user's source back" \
    scripts_ctrl_c
run_case "docker.sh: a put-back that sudo refuses keeps the saved copy, names it and fails" \
    scripts_apt_fails_with_own_sources refused
run_case "docker.sh: a replaced source that was a link comes back as the same link" \
    scripts_apt_fails_with_own_sources link
run_case "docker.sh as root without sudo: runs every step itself, takes them back" \
    scripts_as_root_without_sudo
run_case "docker.sh with the real apt: docker.io stays when the install fails, goes when it works" \
    scripts_docker_apt_transaction
run_case "docker.sh with the real dnf: podman-docker stays when the install fails, goes when it works" \
    scripts_docker_dnf_transaction
run_case "the downloads through wget refuse a redirect to plain http, follow one to https" \
    scripts_wget_redirects
for script in docker tailscale openvpn3; do
    run_case "$script.sh with apt failing after the downloads: takes its source and key away" \
        scripts_apt_fails "$script"
done
