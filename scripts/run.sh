#!/usr/bin/env bash
# Installs what is missing, builds, and starts Kevomar.
set -euo pipefail
cd "$(dirname "$0")/.."
KV_WITH_GUI_EXTRAS=1 bash scripts/setup.sh
bash scripts/build.sh --target kevomar kevomar-cli
exec "${KV_BUILD_DIR:-build}/bin/kevomar" "$@"
