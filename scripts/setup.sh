#!/usr/bin/env bash
# Installs what Kevomar needs to build and run on Debian 12, skipping what is already there.
set -euo pipefail

packages=(build-essential cmake pkg-config ccache npm clang-format
          qt6-base-dev qt6-l10n-tools qt6-translations-l10n qt6-charts-dev libqt6opengl6-dev qt6-svg-dev
          libzip-dev libfreexl-dev libxlsxwriter-dev libsodium-dev libexpat1-dev libgtest-dev libgmock-dev
          fonts-wqy-zenhei poppler-utils)
# fonts-wqy-zenhei: the CJK font reports embed (its text reads back as drawn); poppler-utils: the
# tests read the reports' text and fonts back with pdftotext, pdfinfo and pdffonts.
if [ "${KV_WITH_GUI_EXTRAS:-0}" = 1 ]; then
  # A CJK font, so that every caption renders on a desktop that has none.
  if ! fc-list :lang=zh 2>/dev/null | grep -q .; then packages+=(fonts-noto-cjk); fi
fi

missing=()
for p in "${packages[@]}"; do
  # A node.js from another source brings its own npm; the Debian npm would conflict with it.
  if [ "$p" = npm ] && command -v npm >/dev/null 2>&1; then continue; fi
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "安装依赖 / installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
