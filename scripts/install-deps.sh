#!/usr/bin/env bash
# Installs every Debian package the build, tests and demo need. Quick when all are present.
set -euo pipefail
pkgs=(build-essential cmake pkg-config git ccache
      firebird3.0-server-core firebird3.0-utils firebird3.0-server firebird-dev libfbclient2
      qt6-base-dev qt6-base-dev-tools libqt6sql6 libgl-dev
      libgtest-dev libgmock-dev libbenchmark-dev
      fonts-wqy-microhei xvfb xauth
      poppler-utils  # the print test reads the printed pages back as text
      qt6-translations-l10n  # Qt's own dialogs and buttons in Traditional Chinese
      clang-14 libclang-rt-14-dev)  # the fuzz targets: clang with -fsanitize=fuzzer
pkgs+=(fp-compiler fp-units-fcl)  # the record-set cross-check against Free Pascal's TBufDataset
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  # The server package would start a system-wide Firebird; the editor never needs it running.
  echo "firebird3.0-server shared/firebird/enabled boolean false" | debconf-set-selections 2>/dev/null || true
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
