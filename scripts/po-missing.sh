#!/usr/bin/env bash
# Lists the source texts that the code marks with N_("...") under src/ but that
# have no usable translation (missing, untranslated or fuzzy) in a PO file under po/.
#
#   scripts/po-missing.sh            one line per gap: po/FILE.po<TAB>"text"
#   scripts/po-missing.sh --stubs    for each file, PO entries with an empty msgstr,
#                                    ready to translate and append to that file
#
# Texts are shown in PO notation (quotes and backslashes escaped). Exits 0 when
# every language has every text, 1 when something is missing. Needs the gettext
# tools (xgettext, msgattrib).
set -euo pipefail
export LC_ALL=C.UTF-8
root=$(cd "$(dirname "$0")/.." && pwd)
mode=list
case "${1:-}" in
  "") ;;
  --stubs) mode=stubs ;;
  *) echo "usage: $0 [--stubs]" >&2; exit 2 ;;
esac
for tool in xgettext msgattrib; do
  command -v "$tool" >/dev/null || { echo "$0: $tool not found (install gettext)" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The texts the code uses, one PO-escaped msgid per line.
(cd "$root" && find src -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.c' \) | sort) \
  >"$work/files"
(cd "$root" && xgettext --language=C++ --from-code=UTF-8 -k --keyword=N_ --no-wrap --no-location \
  --output="$work/used.pot" --files-from="$work/files" 2>"$work/xgettext.log") || {
  cat "$work/xgettext.log" >&2
  exit 2
}
touch "$work/used.pot"
msgids() { sed -n 's/^msgid \("..*"\)$/\1/p' "$1" | LC_ALL=C sort -u; }
msgids "$work/used.pot" >"$work/used"

missing=0
for po in "$root"/po/*.po; do
  name=po/$(basename "$po")
  msgattrib --translated --no-fuzzy --no-obsolete --no-wrap --output-file="$work/usable.po" "$po"
  touch "$work/usable.po"
  msgids "$work/usable.po" >"$work/have"
  LC_ALL=C comm -23 "$work/used" "$work/have" >"$work/gaps"
  [ -s "$work/gaps" ] || continue
  missing=1
  if [ "$mode" = stubs ]; then
    echo "# ---- $name"
    while IFS= read -r text; do printf 'msgid %s\nmsgstr ""\n\n' "$text"; done <"$work/gaps"
  else
    while IFS= read -r text; do printf '%s\t%s\n' "$name" "$text"; done <"$work/gaps"
  fi
done
exit $missing
