#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and runs every test
# headless twice: first a build with AddressSanitizer and
# UndefinedBehaviorSanitizer, made with Clang where it is installed (else
# GCC), then a normal build with GCC. Both compile standard C++20 only
# (-pedantic-errors). The sanitizer build also runs the records fuzzer for
# about a minute. Ends with CTest's summary of the normal build.
#
# The package test checks the Debian package without installing it; with
# VKN_TEST_INSTALL_PACKAGE=1 (and as root) it also installs it on this
# machine, starts it and removes it again.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
. scripts/build-options.sh
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

sanitizer_compiler=()
if command -v clang++ >/dev/null; then
  sanitizer_compiler=(-DCMAKE_CXX_COMPILER=clang++)
fi
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVKN_WERROR=ON -DVKN_SANITIZE=ON \
  -DVKN_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS=-pedantic-errors "${sanitizer_compiler[@]}"
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure -j "$jobs"
# The records fuzzer (built where Clang has libFuzzer): a minute of new
# inputs, grown from the seed corpus in a scratch folder.
if [ -x build-asan/tests/records/fuzz/fuzz_records ]; then
  fuzz_corpus=$(mktemp -d)
  ASAN_OPTIONS=detect_leaks=0 build-asan/tests/records/fuzz/fuzz_records -max_total_time=60 \
    -max_len=1024 -artifact_prefix=build-asan/ "$fuzz_corpus" tests/records/fuzz/corpus
  rm -rf "$fuzz_corpus"
fi

cmake -S . -B build-test "${host_build_options[@]}"
cmake --build build-test -j "$jobs"
ctest --test-dir build-test --output-on-failure -j "$jobs"
