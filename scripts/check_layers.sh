#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above it, of an area its library does not
# link, or another area's window. Keep the table in step with the libraries in CMakeLists.txt.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A may=(
  [store]="store"
  [ui]="ui store"
  [excel]="excel ui store"
  [masterdata]="masterdata excel ui store"
  [signin]="signin ui store"
  [analysis]="analysis lines masterdata excel ui store"
  [lines]="lines analysis masterdata excel ui store"
  [history]="history analysis lines masterdata excel ui store"
  [query]="query analysis lines masterdata excel ui store"
  [charts]="charts history query analysis lines masterdata excel ui store"
  [mainwindow]="mainwindow signin masterdata excel analysis lines history query charts reports ui store"
  [reports]="reports history charts query analysis lines masterdata excel ui store"
)
# Windows and the widget side of ui/ belong to the window library, which links every logic area.
widget_ui='^src/ui/(qt_|data_grid|row_set_model|wait_cursor|[^/]*_widget)'

bad=0
while IFS= read -r file; do
  area=${file#src/}
  area=${area%%/*}
  [[ -v may[$area] ]] || continue  # the programs (app, cli) may include any layer
  allowed=" ${may[$area]} "
  is_window=0
  if [[ $file =~ _window\.(h|cpp)$ || $file =~ $widget_ui ]]; then
    is_window=1
    allowed=" ${may[mainwindow]} "
  fi
  while IFS= read -r line; do
    inc=${line#*\"}
    inc=${inc%\"*}
    [[ $inc == */* ]] || continue
    target=${inc%%/*}
    [[ -d src/$target ]] || continue
    if [[ $allowed != *" $target "* ]]; then
      echo "$file: includes $inc (${area} may include only:${may[$area]})"
      bad=1
    elif [[ $inc =~ _window\.h$ && ( $is_window == 0 || $target != "$area" ) ]]; then
      echo "$file: includes the window $inc (windows open each other through the navigator)"
      bad=1
    fi
  done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' "$file" || true)
done < <(find src -name '*.h' -o -name '*.cpp' | sort)

if [ $bad != 0 ]; then
  echo >&2; echo "分层检查未通过 / layer check failed" >&2
  exit 1
fi
echo "layer check passed"
