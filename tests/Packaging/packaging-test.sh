#!/usr/bin/env bash
# Checks of what `cmake --install` and `cpack -G DEB` ship. Run by ctest:
#   packaging-test.sh CHECK BUILD_DIR SOURCE_DIR
# Exit 77 (ctest's skip) when a Debian tool the check needs is missing.
set -euo pipefail
check="$1" build="$2" source="$3"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

need() {
  if ! command -v "$1" >/dev/null; then
    echo "SKIP: $1 is missing (Debian package $2; scripts/setup installs it)"
    exit 77
  fi
}
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
app_id=net.towerstack.TowerStack

case "$check" in
  install-run)
    # The installed tree runs on its own: the built-in package and resources from the prefix.
    cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
    for f in games/towerstack bin/towerstack share/towerstack/packages/DefaultPackage/PackageManifest_DefaultPackage.version \
      share/applications/$app_id.desktop share/metainfo/$app_id.metainfo.xml share/man/man6/towerstack.6.gz \
      share/icons/hicolor/{64x64,128x128,256x256,512x512}/apps/towerstack.png; do
      [ -e "$tmp/prefix/$f" ] || fail "$f is not installed"
    done
    [ ! -e "$tmp/prefix/share/towerstack/fonts" ] || fail "the font is copied; it should come from fonts-wqy-microhei"
    "$tmp/prefix/bin/towerstack" --version >"$tmp/version.txt"
    grep -q "^towerstack [0-9]" "$tmp/version.txt" && grep -q "^built-in package DefaultPackage [0-9A-Za-z]" "$tmp/version.txt" &&
      ! grep -q "DefaultPackage none" "$tmp/version.txt" || { cat "$tmp/version.txt"; fail "--version of the installed program"; }
    cd "$tmp"  # nothing found through the working directory
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$tmp/prefix/bin/towerstack" --headless --start-run --autoplay=0 \
      --runs 1 --frames 300 --fixed-dt 0.0166667 --seed 3 --data-dir "$tmp/data" --stats "$tmp/stats.json" \
      >"$tmp/out.txt" 2>&1 || { cat "$tmp/out.txt"; fail "the installed program failed"; }
    grep -q "built-in resources from $tmp/prefix/share/towerstack\$" \
      "$tmp/out.txt" || { cat "$tmp/out.txt"; fail "the installed program did not read its own tree"; }
    grep -q '"frames":300' "$tmp/stats.json" || { cat "$tmp/stats.json"; fail "the run stopped early"; }
    grep -q "开始丢落" "$tmp/out.txt" || { cat "$tmp/out.txt"; fail "the bot dropped no room"; }
    ;;
  missing-resources)
    # A program copied away from its resources says where it looked.
    mkdir -p "$tmp/lonely"
    cp "$build/src/towerstack" "$tmp/lonely/"
    set +e
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$tmp/lonely/towerstack" --headless --frames 2 \
      --assets-dir "$tmp/lonely/nothing" --data-dir "$tmp/data" >"$tmp/out.txt" 2>&1
    code=$?
    set -e
    [ "$code" -eq 1 ] || fail "exit code $code, expected 1"
    grep -q "looked for in:" "$tmp/out.txt" && grep -q "$tmp/lonely/nothing" "$tmp/out.txt" ||
      { cat "$tmp/out.txt"; fail "no word of where the assets were looked for"; }
    # With assets but no built-in resources beside it, it names where those were looked for.
    set +e
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$tmp/lonely/towerstack" --headless --frames 2 \
      --assets-dir "$source/Assets" --data-dir "$tmp/data" >"$tmp/out2.txt" 2>&1
    set -e
    grep -q "built-in resources are missing" "$tmp/out2.txt" && grep -q "$tmp/lonely/resources" "$tmp/out2.txt" &&
      grep -q "$tmp/share/towerstack" "$tmp/out2.txt" ||
      { cat "$tmp/out2.txt"; fail "no word of where the built-in resources were looked for"; }
    ;;
  deb)
    need dpkg-deb dpkg
    cpack -G DEB -B "$tmp/out" --config "$build/CPackConfig.cmake" >"$tmp/cpack.txt" 2>&1 ||
      { cat "$tmp/cpack.txt"; fail "cpack"; }
    deb="$(ls "$tmp"/out/towerstack_*.deb)"
    dpkg-deb -c "$deb" | awk '{print $6}' | sed 's#^\./#/#' >"$tmp/files.txt"
    for f in /usr/games/towerstack /usr/bin/towerstack \
      /usr/share/towerstack/packages/DefaultPackage/PackageManifest_DefaultPackage.version \
      /usr/share/applications/$app_id.desktop /usr/share/metainfo/$app_id.metainfo.xml \
      /usr/share/man/man6/towerstack.6.gz /usr/share/doc/towerstack/copyright \
      /usr/share/icons/hicolor/{64x64,128x128,256x256,512x512}/apps/towerstack.png; do
      grep -qx "$f" "$tmp/files.txt" || fail "$f is not in the package"
    done
    depends="$(dpkg-deb -f "$deb" Depends)"
    for d in fonts-wqy-microhei libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-mixer-2.0-0 libcurl4 libsqlite3-0 libbox2d2; do
      echo "$depends" | grep -q "$d" || fail "Depends lacks $d: $depends"
    done
    if command -v lintian >/dev/null; then
      # Kept warning: package-section-games-but-has-usr-bin (the bin/ link, for PATHs without games/).
      lintian "$deb" >"$tmp/lintian.txt" 2>&1 || true
      cat "$tmp/lintian.txt"
      ! grep -q "^E:" "$tmp/lintian.txt" || fail "lintian reports errors"
    else
      echo "lintian is missing (Debian package lintian): its check is skipped"
    fi
    ;;
  desktop)
    need desktop-file-validate desktop-file-utils
    desktop-file-validate "$source/packaging/$app_id.desktop"
    ;;
  metainfo)
    need appstreamcli appstream
    appstreamcli validate --no-net "$build/packaging/$app_id.metainfo.xml"
    ;;
  manpage)
    # Every flag of --help is in the manual page and the page names no other flag.
    "$build/src/towerstack" --help | grep -o -- '--[a-z][a-z-]*' | sort -u >"$tmp/help.txt"
    grep -oE -- '\\-\\-[a-z]([a-z]|\\-)*' "$source/packaging/towerstack.6" | sed 's/\\//g' | sort -u >"$tmp/man.txt"
    diff -u "$tmp/help.txt" "$tmp/man.txt" || fail "towerstack.6 and --help list different flags (- help, + man)"
    if command -v man >/dev/null; then
      warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$source/packaging/towerstack.6" 2>&1 >/dev/null)"
      [ -z "$warnings" ] || fail "man warns: $warnings"
    fi
    ;;
  *)
    fail "unknown check $check"
    ;;
esac
echo "ok: $check"
