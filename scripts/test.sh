#!/usr/bin/env bash
# Builds the presets and runs every test: native, then the Windows builds
# under wine (i686 in a 32-bit prefix, x86-64 in a 64-bit one).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)

# The code is formatted by the committed .clang-format.
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror

cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
ctest --preset native -j "$jobs"

# The native tests again with AddressSanitizer and UndefinedBehaviorSanitizer.
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j "$jobs"
ctest --preset sanitize -j "$jobs"

# The library called from several threads, under ThreadSanitizer: only the
# library, the test monitor and the thread test are built.
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs"
ctest --preset tsan

# Each fuzzer briefly (scripts/fuzz.sh runs them for longer).
scripts/fuzz.sh "${TK_FUZZ_SECONDS:-10}"

source scripts/wine-env.sh
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
ctest --preset windows

# The same programs and tests built for x86-64, in a 64-bit prefix of their
# own (build/windows-x64/wineprefix, made with WINEARCH=win64).
cmake --preset windows-x64 >/dev/null
cmake --build --preset windows-x64 -j "$jobs"
ctest --preset windows-x64
