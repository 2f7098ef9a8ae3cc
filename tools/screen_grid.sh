#!/usr/bin/env bash
# The screenshot grid: every screen of the game (HUD, shop and upgrade panels, sector list and
# windows, level complete, menu, notices, the first-start consent) in every language and at
# 16:9, 19.5:9 (a phone) and 4:3, each a PNG in OUT named SCREEN-LANGUAGE-SHAPE.png.
#
#   tools/screen_grid.sh GAME OUT [JOBS]     (GAME: the built maplesweep; needs xvfb-run)
set -euo pipefail
game=$(realpath "$1")
out=$(realpath -m "$2")
jobs=${3:-3}
src=$(cd "$(dirname "$0")/.." && pwd)
content="$src/content"
fixtures="$src/tests/scenarios/fixtures"
mkdir -p "$out/work"

# name | fixture ("" for a new game, "-" a new game whose consent is not yet asked, "damaged" a
# torn store with a good one before it) | script
screens() {
  printf 'hud||wait 5\n'
  printf 'shop||wait 4\\nclick HUD/Tools/Rake\\nwait 0.5\n'
  printf 'upgrades||wait 4\\nclick HUD/Tools/Hand\\nwait 0.5\n'
  printf 'bag||wait 4\\nclick HUD/Bag/Upgrade\\nwait 0.5\n'
  printf 'coins||wait 4\\nclick HUD/Coins/Open\\nwait 0.5\n'
  printf 'list||wait 4\\nclick HUD/Sectors/Open\\nwait 0.5\n'
  printf 'menu||wait 4\\nclick HUD/Menu/Open\\nwait 0.5\n'
  printf 'sector||wait 5\\ncall TestCompleteLevel\\nwait 0.6\n'
  printf 'complete||wait 5\\ncall TestCompleteLevel\\nwait 0.5\\nclick SectorComplete/Close\\nclick SectorComplete/Close\\nclick SectorComplete/Close\\nclick SectorComplete/Close\\nwait 2.5\n'
  printf 'lastlevel|flow_level3.json|wait 5\\ncall TestCompleteLevel\\nwait 0.5\\nclick SectorComplete/Close\\nclick SectorComplete/Close\\nclick SectorComplete/Close\\nclick SectorComplete/Close\\nclick SectorComplete/Close\\nclick SectorComplete/Close\\nclick SectorComplete/Close\\nwait 2.5\n'
  printf 'notice|damaged|wait 3\n'
  printf 'consent|-|wait 4\n'
}
languages=(English Español Deutsch Русский)
shapes=("16x9:1280x720" "19.5x9:1560x720" "4x3:960x720")

list="$out/work/runs.txt"
: > "$list"
while IFS='|' read -r name fixture script; do
  for lang in "${languages[@]}"; do
    for shape in "${shapes[@]}"; do
      tag="$name-$lang-${shape%%:*}"
      dir="$out/work/$tag"
      rm -rf "$dir"
      mkdir -p "$dir"
      printf '%b\n' "$script" > "$dir/play.msc"
      # The fixture's record with the language chosen (and the consent answered, except on the
      # screen that shows its question).
      python3 - "$fixtures" "$fixture" "$lang" "$dir/prefs.json" <<'PY'
import json, sys
fixtures, fixture, lang, dest = sys.argv[1:]
prefs = {"int": {}, "float": {}, "string": {}}
if fixture not in ("", "-", "damaged"):
    prefs = json.load(open(f"{fixtures}/{fixture}"))
    for k in ("int", "float", "string"):
        prefs.setdefault(k, {})
if fixture != "-":
    prefs["int"]["AdsConsent"] = 1
prefs["string"]["Language"] = lang
if fixture == "damaged":
    # A store torn in the middle of a write, and the good one before it: the game goes back to
    # that one and says so on the HUD.
    prefs["string"]["MyGameSaveData"] = '{"currentLevelIndex":1,"currentCoins":40}'
    json.dump(prefs, open(dest + ".bak", "w"), ensure_ascii=False)
    open(dest, "w").write('{"int":{},"string":{"MyGameSaveData":"{\\"currentLe')
else:
    json.dump(prefs, open(dest, "w"), ensure_ascii=False)
PY
      echo "$dir ${shape#*:} $out/$tag.png" >> "$list"
    done
  done
done < <(screens)

run() {
  local dir=$1 size=$2 png=$3
  xvfb-run -a -s "-screen 0 1600x900x24" "$game" --window --window-size "$size" --script "$dir/play.msc" \
    --data-dir "$dir" --content "$content" --screenshot "$png" > "$dir/log.txt" 2>&1 || echo "failed: $png (see $dir/log.txt)"
}
export -f run
export game content
xargs -P "$jobs" -L 1 bash -c 'run "$@"' _ < "$list"
echo "$(ls "$out"/*.png | wc -l) screenshots in $out"
