# shellcheck shell=bash
# shellcheck disable=SC2154 # ROOT, CASE_DIR, DRIVE_STATUS: set by run.sh and lib.sh
# Fedora-like: Debian's dnf and rpm in the root, with a PATH that holds only
# links to sudo, dnf and rpm, so that the tool sees the Fedora family. Real
# sudo replaces PATH with its secure_path and finds the real tools. A local
# repository serves tiny noarch rpms; SETUP_RPMFUSION_BASE points at
# file:///srv/rpmfusion, where the release packages wait.

fedora_path=/opt/fedora-bin

# Installs dnf and rpm, builds the rpms and serves them; once per root.
fedora_ready() {
    [[ -e $ROOT/srv/rpms/repodata/repomd.xml ]] && return 0
    need_debs dnf rpm createrepo-c
    need_user
    root_run bash -s >"$CASE_DIR/rpms.log" 2>&1 <<'SCRIPT' || fail "the rpm fixtures" "$CASE_DIR/rpms.log"
set -euo pipefail
top=/var/tmp/rpmbuild
mkdir -p "$top/SPECS" /srv/rpms /srv/rpmfusion/free/fedora /srv/rpmfusion/nonfree/fedora
# NAME VERSION: a noarch rpm that owns one small file and needs nothing.
build() {
    cat >"$top/SPECS/$1.spec" <<SPEC
Name: $1
Version: $2
Release: 1
Summary: stand-in for the setup tool's tests
License: MIT
BuildArch: noarch
AutoReq: no
%description
Stand-in for the setup tool's tests.
%install
mkdir -p %{buildroot}/usr/share/realtools
echo $1 >%{buildroot}/usr/share/realtools/$1
%files
/usr/share/realtools/$1
SPEC
    rpmbuild --quiet --define "_topdir $top" -bb "$top/SPECS/$1.spec"
}
build rt-hello 1
build mesa-dri-drivers 1
build rpmfusion-free-release 40
build rpmfusion-nonfree-release 40
cp "$top"/RPMS/noarch/rt-hello-1-1.noarch.rpm "$top"/RPMS/noarch/mesa-dri-drivers-1-1.noarch.rpm \
    /srv/rpms/
for repository in free nonfree; do
    cp "$top/RPMS/noarch/rpmfusion-$repository-release-40-1.noarch.rpm" \
        "/srv/rpmfusion/$repository/fedora/rpmfusion-$repository-release-40.noarch.rpm"
done
createrepo_c --quiet /srv/rpms
mkdir -p /etc/yum.repos.d
printf '%s\n' '[realtools]' 'name=realtools stand-ins' 'baseurl=file:///srv/rpms' \
    'gpgcheck=0' 'metadata_expire=0' >/etc/yum.repos.d/realtools.repo
mkdir -p /opt/fedora-bin
ln -sf /usr/bin/sudo /usr/bin/dnf /usr/bin/rpm /opt/fedora-bin/
SCRIPT
    # Debian's rpm knows no Fedora release; the RPM Fusion line asks it for one.
    printf '%%fedora 40\n' >"$ROOT/home/$RT_USER/.rpmmacros"
    root_run chown "$RT_USER:" "/home/$RT_USER/.rpmmacros"
}

rpm_installed() { root_run rpm -q "$1" >/dev/null 2>&1; }

# fedora_setup ARGUMENT...: the tool on the Fedora PATH, as the user, with
# nothing on standard input unless given; output in $CASE_DIR/run.log.
fedora_setup() {
    RT_PATH=$fedora_path user_run /opt/fedora/setup "$@" >"$CASE_DIR/run.log" 2>&1
}

fedora_install_system() {
    fedora_ready
    tool_copy fedora >/dev/null
    local status=0
    fedora_setup install --system rt-hello </dev/null || status=$?
    check_status 0 "$status" "install --system rt-hello"
    rpm_installed rt-hello || fail "rt-hello is not installed" "$CASE_DIR/run.log"
}

# The tool's status is the failing command's own: compared with dnf's, run
# the same way by hand.
fedora_missing_name() {
    fedora_ready
    tool_copy fedora >/dev/null
    local direct=0 status=0
    RT_PATH=$fedora_path user_run sudo dnf install -y rt-missing </dev/null \
        >"$CASE_DIR/direct.log" 2>&1 || direct=$?
    check_failed "$direct" "dnf install -y rt-missing"
    fedora_setup install --system rt-missing </dev/null || status=$?
    check_status "$direct" "$status" "install --system rt-missing"
    check_has "$CASE_DIR/run.log" "rt-missing"
}

# "install --drivers amd" asks dnf's own question and honours the answer.
fedora_drivers_amd() {
    fedora_ready
    tool_copy fedora >/dev/null
    local status=0
    printf 'n\n' | fedora_setup install --drivers amd || status=$?
    check_failed "$status" "install --drivers amd answered n"
    check_has "$CASE_DIR/run.log" "Is this ok"
    ! rpm_installed mesa-dri-drivers || fail "mesa-dri-drivers installed after the answer n"
    status=0
    printf 'y\n' | fedora_setup install --drivers amd || status=$?
    check_status 0 "$status" "install --drivers amd answered y"
    rpm_installed mesa-dri-drivers || fail "mesa-dri-drivers is not installed" "$CASE_DIR/run.log"
}

fedora_rpmfusion() {
    fedora_ready
    tool_copy fedora >/dev/null
    RT_PATH=$fedora_path drive enable "Main Menu|Enable RPM Fusion" "Main Menu|Exit" -- \
        user_run /opt/fedora/setup
    check_status 0 "$DRIVE_STATUS" "Enable RPM Fusion"
    check_main_menu "$CASE_DIR/enable.out" fedora
    rpm_installed rpmfusion-free-release || fail "rpmfusion-free-release is not installed"
    rpm_installed rpmfusion-nonfree-release || fail "rpmfusion-nonfree-release is not installed"
    check_has "$CASE_DIR/enable.out" "RPM Fusion has been enabled."

    # Without the nonfree package on the server the tool says it failed.
    root_run rpm -e rpmfusion-free-release rpmfusion-nonfree-release
    rm "$ROOT/srv/rpmfusion/nonfree/fedora/rpmfusion-nonfree-release-40.noarch.rpm"
    RT_PATH=$fedora_path drive half "Main Menu|Enable RPM Fusion" "Main Menu|Exit" -- \
        user_run /opt/fedora/setup
    check_status 0 "$DRIVE_STATUS" "Enable RPM Fusion with nonfree missing"
    check_has "$CASE_DIR/half.out" "RPM Fusion could not be enabled."
    check_lacks "$CASE_DIR/half.out" "RPM Fusion has been enabled."
    rpm_installed rpmfusion-free-release || fail "rpmfusion-free-release is not installed"
}

run_case "Fedora-like: install --system installs the rpm with the real dnf" \
    fedora_install_system
run_case "Fedora-like: install --system of a missing name ends with dnf's status" \
    fedora_missing_name
run_case "Fedora-like: install --drivers amd honours dnf's question, n then y" \
    fedora_drivers_amd
run_case "Fedora-like: Enable RPM Fusion installs both release rpms from the stand-in" \
    fedora_rpmfusion
