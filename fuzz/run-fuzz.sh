#!/usr/bin/env bash
# Runs every libFuzzer target for a set time, seeded from the test fixtures,
# and prints a table of executions, coverage and findings.
# Usage: fuzz/run-fuzz.sh SECONDS_PER_TARGET [TARGET...]
# The fuzz build folder is $VDL_FUZZ_BUILD (default: build-fuzz in the source
# tree; see fuzz/CMakeLists.txt). Corpora grow in BUILD/fuzz-corpus/<target>;
# findings land in BUILD/fuzz-artifacts/ (keep a reproducer under fuzz/regressions/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:?usage: run-fuzz.sh SECONDS [TARGET...]}
shift
case $seconds in ''|*[!0-9]*) echo "run-fuzz.sh: SECONDS must be a whole number" >&2; exit 2 ;; esac
build=$(cd "${VDL_FUZZ_BUILD:-$root/build-fuzz}" && pwd)
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(fuzz_job_revalidation fuzz_dataset_parser fuzz_guide_dataset_parser
           fuzz_guide_detail_dataset_parser fuzz_mob_response_parser fuzz_access_interpreter
           fuzz_access_response_parser)
fi

corpus=$build/fuzz-corpus
artifacts=$build/fuzz-artifacts
mkdir -p "$corpus" "$artifacts" "$build/fuzz-logs"

# Writes SELECTOR-byte + FILE into DIR (the targets read the first byte as a selector).
with_selector() {  # DIR SELECTOR FILE [NAME]
  local name=${4:-$(basename "$3" .xml)}
  { printf "\\x$(printf %02x "$2")"; cat "$3"; } > "$1/$name-$2"
}

escape_xml() { sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g' "$1"; }

# An answer envelope around FILE, escaped or as element content.
envelope() {  # OPERATION FILE escaped|element
  printf '<?xml version="1.0" encoding="utf-8"?>'
  printf '<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body>'
  printf '<%sResponse xmlns="https://verdalo.app/service/"><%sResult>' "$1" "$1"
  if [ "$3" = escaped ]; then escape_xml "$2"; else sed -e '/^<?xml/d' "$2"; fi
  printf '</%sResult></%sResponse></soap:Body></soap:Envelope>' "$1" "$1"
}

seed() {
  local target=$1 dir=$corpus/$1 f s tmp
  mkdir -p "$dir"
  tmp=$(mktemp -d)
  case $target in
    fuzz_job_revalidation)
      cp "$root"/fuzz/seeds/job/*.xml "$dir/" ;;
    fuzz_dataset_parser)
      for f in "$root"/tests/core/xml/fixtures/*.xml; do
        for s in 0 1 2 3 4 5 6; do with_selector "$dir" "$s" "$f"; done
      done ;;
    fuzz_guide_dataset_parser)
      cp "$root"/tests/features/guides/fixtures/guide_list*.xml "$root"/fuzz/seeds/guide_list/*.xml "$dir/" ;;
    fuzz_guide_detail_dataset_parser)
      # The harness expects the guide (selector % 16) - 2: each seed carries that id.
      for f in "$root"/tests/features/guides/fixtures/guide_detail*.xml; do
        for s in $(seq 3 15); do
          sed -E "s#<GuideId>[0-9]+</GuideId>#<GuideId>$((s - 2))</GuideId>#" "$f" > "$tmp/seed.xml"
          with_selector "$dir" "$s" "$tmp/seed.xml" "$(basename "$f" .xml)"
        done
      done ;;
    fuzz_mob_response_parser)
      for f in "$root"/tests/core/xml/fixtures/*.xml "$root"/tests/features/guides/fixtures/*.xml; do
        envelope Mob "$f" escaped > "$tmp/wrapped.soap"
        for s in 0 1 2 3 4 5 6 7 8 130; do with_selector "$dir" "$s" "$tmp/wrapped.soap" "$(basename "$f" .xml)"; done
      done ;;
    fuzz_access_interpreter)
      cp "$root"/tests/features/auth/fixtures/*.xml "$dir/" ;;
    fuzz_access_response_parser)
      for f in "$root"/tests/features/auth/fixtures/*.xml; do
        envelope Access "$f" escaped > "$dir/$(basename "$f" .xml)-escaped.soap"
        envelope Access "$f" element > "$dir/$(basename "$f" .xml)-element.soap"
      done ;;
  esac
  rm -rf "$tmp"
}

# The last status line's value of a libFuzzer counter ("cov", "ft", "corp").
last_counter() {  # LOG NAME
  grep -Eo "$2: [0-9]+" "$1" | tail -1 | grep -Eo '[0-9]+' || echo "-"
}

rows=()
for target in "${targets[@]}"; do
  if [ ! -x "$build/bin/$target" ]; then
    echo "run-fuzz.sh: $build/bin/$target is not built (cmake --build $build --target fuzz_targets)" >&2
    exit 1
  fi
  seed "$target"
  seeds=$(find "$corpus/$target" -type f | wc -l)
  log=$build/fuzz-logs/$target.log
  before=$(find "$artifacts" -name "$target-*" -type f | wc -l)
  echo "== $target: ${seconds}s from $seeds inputs" >&2
  status=0
  "$build/bin/$target" "$corpus/$target" -dict="$root/fuzz/xml.dict" -max_total_time="$seconds" \
    -max_len=65536 -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$artifacts/$target-" > "$log" 2>&1 || status=$?
  after=$(find "$artifacts" -name "$target-*" -type f | wc -l)
  executions=$(grep -Eo '^stat::number_of_executed_units: [0-9]+' "$log" | grep -Eo '[0-9]+$' || echo "-")
  rows+=("$(printf '%-34s %8s %12s %7s %7s %7s %9s' "$target" "$seconds" "$executions" \
    "$(last_counter "$log" cov)" "$(last_counter "$log" ft)" "$(last_counter "$log" corp)" \
    "$((after - before))$([ "$status" -ne 0 ] && echo " (exit $status)")")")
  grep -E '^==[0-9]+==ERROR|^SUMMARY' "$log" | head -3 >&2 || true
done

printf '%-34s %8s %12s %7s %7s %7s %9s\n' target seconds executions cov ft corpus findings
for row in "${rows[@]}"; do echo "$row"; done
