#!/usr/bin/env bash
# The Release build is the one that ships: static, the tool in one file. Its
# tests include the ones that only a static binary can pass (no dynamic
# section, an empty chroot).
set -euo pipefail
cd "$(dirname "$0")/../.."

cmake -B build-release -DCMAKE_BUILD_TYPE=Release -DSETUP_TEST_SCRIPTS=OFF
cmake --build build-release -j"$(nproc)"
ctest --test-dir build-release --output-on-failure -j"$(nproc)"
