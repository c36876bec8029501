#!/usr/bin/env bash
# Runs every libFuzzer target for a while, seeded from the test fixtures.
# Usage: fuzz/run-fuzz.sh BUILD_DIR [SECONDS_PER_TARGET] [TARGET...]
# Corpora grow in BUILD_DIR/fuzz-corpus/<target>; findings land in
# BUILD_DIR/fuzz-artifacts/ (keep a reproducer under fuzz/regressions/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: run-fuzz.sh BUILD_DIR [SECONDS] [TARGET...]}" && pwd)
seconds=${2:-300}
shift $(( $# >= 2 ? 2 : 1 ))
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(fuzz_job_revalidation fuzz_dataset_parser fuzz_guide_dataset_parser
           fuzz_guide_detail_dataset_parser fuzz_mob_response_parser fuzz_access_interpreter)
fi

corpus=$build/fuzz-corpus
mkdir -p "$corpus" "$build/fuzz-artifacts" "$build/fuzz-logs"

# Writes SELECTOR-byte + FILE into DIR (the targets read the first byte as a selector).
with_selector() {  # DIR SELECTOR FILE
  local name
  name=$(basename "$3" .xml)
  { printf "\\x$(printf %02x "$2")"; cat "$3"; } > "$1/$name-$2"
}

escape_xml() { sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g' "$1"; }

seed() {
  local target=$1 dir=$corpus/$1 f s
  mkdir -p "$dir"
  case $target in
    fuzz_job_revalidation)
      cp "$root"/fuzz/seeds/job/*.xml "$dir/" ;;
    fuzz_dataset_parser)
      for f in "$root"/tests/core/xml/fixtures/*.xml; do
        for s in 0 1 2 3 4 5 6; do with_selector "$dir" "$s" "$f"; done
      done ;;
    fuzz_guide_dataset_parser)
      cp "$root"/tests/features/guides/fixtures/guide_list*.xml "$dir/" ;;
    fuzz_guide_detail_dataset_parser)
      for f in "$root"/tests/features/guides/fixtures/guide_detail*.xml; do
        for s in $(seq 0 15); do with_selector "$dir" "$s" "$f"; done
      done ;;
    fuzz_mob_response_parser)
      for f in "$root"/tests/core/xml/fixtures/*.xml "$root"/tests/features/guides/fixtures/*.xml; do
        local wrapped=$dir/$(basename "$f" .xml).soap
        { printf '<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body>'
          printf '<MobResponse xmlns="https://verdalo.app/service/"><MobResult>'
          escape_xml "$f"
          printf '</MobResult></MobResponse></soap:Body></soap:Envelope>'; } > "$wrapped"
        for s in 0 1 2 3 4 5 6 7 8 130; do with_selector "$dir" "$s" "$wrapped"; done
        rm "$wrapped"
      done ;;
    fuzz_access_interpreter)
      cp "$root"/tests/features/auth/fixtures/*.xml "$dir/" 2>/dev/null || true ;;
  esac
}

for target in "${targets[@]}"; do
  seed "$target"
  echo "== $target: ${seconds}s"
  start=$(date +%s)
  status=0
  "$build/bin/$target" "$corpus/$target" -dict="$root/fuzz/xml.dict" -max_total_time="$seconds" \
    -max_len=65536 -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$build/fuzz-artifacts/$target-" > "$build/fuzz-logs/$target.log" 2>&1 || status=$?
  end=$(date +%s)
  echo "   ran $((end - start))s, exit $status, $(grep -E '^stat::number_of_executed_units' "$build/fuzz-logs/$target.log" || true)"
  grep -E 'ERROR|SUMMARY' "$build/fuzz-logs/$target.log" | head -5 || true
done
