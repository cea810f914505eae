#!/usr/bin/env bash
# The real-tools suite: the release build against the real package managers,
# inside a throwaway Debian root that the suite bootstraps and deletes. Runs as
# root; needs the Debian archive that this machine's apt sources name.
set -euo pipefail
cd "$(dirname "$0")/../.."

export DEBIAN_FRONTEND=noninteractive
# rpm (rpmbuild), makepkg, libarchive-tools and zstd build the packages of
# cases/50-packages.sh; git makes their source tarball. python3 and openssl
# serve the HTTPS redirects of cases/70-scripts.sh. ansible (with its
# community.general chroot connection) applies the exported playbook in
# cases/60-ansible.sh.
apt-get install -y --no-install-recommends debootstrap wget git rpm makepkg libarchive-tools zstd \
  python3 openssl ansible

if command -v shellcheck >/dev/null; then
  shellcheck -x .ci/steps/realtools.sh tests/realtools/run.sh tests/realtools/lib.sh \
    tests/realtools/cases/*.sh
fi
bash tests/realtools/run.sh
