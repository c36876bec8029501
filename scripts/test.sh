#!/usr/bin/env bash
# Installs what is missing, builds Verdalo with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test (unit, integration, gui).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VDL_TEST_BUILD_DIR:-$root/build-test}

bash "$root/scripts/install-deps.sh"
bash "$root/scripts/gen-certs.sh" "$build/certs"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVDL_SANITIZE=ON -DVDL_WARNINGS_AS_ERRORS=ON \
  -DVDL_EXTRA_CA_FILE="$build/certs/ca.pem"
cmake --build "$build" -j "${VDL_JOBS:-$(nproc)}"

# GUI tests need a display; start a private X server and wait until it is ready.
source "$root/scripts/xvfb.sh"
start_xvfb

export GDK_GL=disable NO_AT_BRIDGE=1
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Unit and integration tests run with leak detection, in the test programs and
# in the programs they start (sandbox, checker). GnuTLS is linked at start in
# sanitizer builds (cmake/Warnings.cmake), which keeps gcc 12's LeakSanitizer
# from crashing on the TLS module GIO loads at run time. GUI tests run without
# it: GTK's start-up leaves one block whose stack can only be told apart from
# ours with slow unwinding on every allocation, which makes the whole run
# several times slower and its timing-sensitive tests unreliable. Nor with
# strict string checks: GTK's CSS tokenizer calls strspn() on the rest of the
# theme for every token, which strict checks turn into a strlen() of the whole
# theme each time, about 1.6 s of every GUI test spent inside GTK. Our string
# handling runs under strict checks in the unit and integration tests.
leaks="detect_leaks=1:strict_string_checks=1"
jobs=${VDL_JOBS:-$(nproc)}
# Unit tests first: they fail fast and need no display.
status=0
ASAN_OPTIONS="$leaks" ctest --test-dir "$build" --output-on-failure -j "$jobs" -L unit "$@" || status=1
ASAN_OPTIONS="$leaks" ctest --test-dir "$build" --output-on-failure -j "$jobs" -L integration "$@" || status=1
ASAN_OPTIONS="detect_leaks=0" \
  ctest --test-dir "$build" --output-on-failure -j "$jobs" -L gui "$@" || status=1
exit $status
