#!/usr/bin/env bash
# The Release build is the one that ships: static, packed into setup.run. Its
# tests include the ones that only a static binary can pass (no dynamic
# section, an empty chroot).
set -euo pipefail
cd "$(dirname "$0")/../.."

cmake -B build-release -DCMAKE_BUILD_TYPE=Release -DSETUP_TEST_SCRIPTS=OFF
cmake --build build-release -j"$(nproc)"
cmake --build build-release --target setup-run
ctest --test-dir build-release --output-on-failure -j"$(nproc)"
