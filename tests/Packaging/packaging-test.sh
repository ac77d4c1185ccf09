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
    # The service is installed with its man page and unit, and finds the installed game.
    for f in sbin/towerstack-leaderboard share/man/man8/towerstack-leaderboard.8.gz \
      lib/systemd/system/towerstack-leaderboard.service share/doc/towerstack-leaderboard/copyright; do
      [ -e "$tmp/prefix/$f" ] || fail "$f is not installed"
    done
    "$tmp/prefix/sbin/towerstack-leaderboard" --help >"$tmp/help.txt" || fail "the installed service's --help"
    grep -q -- "--game PATH" "$tmp/help.txt" || { cat "$tmp/help.txt"; fail "--help of the installed service"; }
    # Nothing answers on port 1: it still listens, with the game it found, until stopped.
    "$tmp/prefix/sbin/towerstack-leaderboard" --listen 127.0.0.1:0 --redis 127.0.0.1:1 \
      --port-file "$tmp/port" >"$tmp/service.txt" 2>&1 &
    service=$!
    for _ in $(seq 100); do [ -s "$tmp/port" ] || ! kill -0 "$service" 2>/dev/null && break; sleep 0.05; done
    kill "$service" 2>/dev/null || true
    wait "$service" || true
    [ -s "$tmp/port" ] || { cat "$tmp/service.txt"; fail "the installed service did not start"; }
    grep -q "running $tmp/prefix/games/towerstack\$" "$tmp/service.txt" ||
      { cat "$tmp/service.txt"; fail "the installed service does not verify with the installed game"; }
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
    service_deb="$(ls "$tmp"/out/towerstack-leaderboard_*.deb)"
    dpkg-deb -c "$deb" | awk '{print $6}' | sed 's#^\./#/#' >"$tmp/files.txt"
    for f in /usr/games/towerstack /usr/bin/towerstack \
      /usr/share/towerstack/packages/DefaultPackage/PackageManifest_DefaultPackage.version \
      /usr/share/applications/$app_id.desktop /usr/share/metainfo/$app_id.metainfo.xml \
      /usr/share/man/man6/towerstack.6.gz /usr/share/doc/towerstack/copyright \
      /usr/share/icons/hicolor/{64x64,128x128,256x256,512x512}/apps/towerstack.png; do
      grep -qx "$f" "$tmp/files.txt" || fail "$f is not in the package"
    done
    ! grep -q leaderboard "$tmp/files.txt" || fail "the game's package holds the service"
    depends="$(dpkg-deb -f "$deb" Depends)"
    for d in fonts-wqy-microhei libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-mixer-2.0-0 libcurl4 libsqlite3-0 libbox2d2; do
      echo "$depends" | grep -q "$d" || fail "Depends lacks $d: $depends"
    done
    ! echo "$depends" | grep -q hiredis || fail "the game depends on hiredis: $depends"
    dpkg-deb -c "$service_deb" | awk '{print $6}' | sed 's#^\./#/#' >"$tmp/service-files.txt"
    for f in /usr/sbin/towerstack-leaderboard /usr/share/man/man8/towerstack-leaderboard.8.gz \
      /usr/lib/systemd/system/towerstack-leaderboard.service /usr/share/doc/towerstack-leaderboard/copyright; do
      grep -qx "$f" "$tmp/service-files.txt" || fail "$f is not in the service's package"
    done
    service_depends="$(dpkg-deb -f "$service_deb" Depends)"
    version="$(dpkg-deb -f "$deb" Version)"
    for d in "towerstack (= $version)" libhiredis; do
      echo "$service_depends" | grep -qF "$d" || fail "the service's Depends lacks $d: $service_depends"
    done
    [ "$(dpkg-deb -f "$service_deb" Suggests)" = redis-server ] || fail "the service does not suggest redis-server"
    dpkg-deb --fsys-tarfile "$service_deb" | tar -xO ./usr/lib/systemd/system/towerstack-leaderboard.service \
      >"$tmp/unit.txt"
    grep -qx "DynamicUser=yes" "$tmp/unit.txt" && grep -q "^ExecStart=/usr/sbin/towerstack-leaderboard " "$tmp/unit.txt" ||
      { cat "$tmp/unit.txt"; fail "the unit"; }
    if command -v lintian >/dev/null; then
      # Kept warning: package-section-games-but-has-usr-bin (the bin/ link, for PATHs without games/).
      lintian "$deb" "$service_deb" >"$tmp/lintian.txt" 2>&1 || true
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
    "$build/src/towerstack-leaderboard" --help | grep -o -- '--[a-z][a-z-]*' | sort -u >"$tmp/service-help.txt"
    grep -oE -- '\\-\\-[a-z]([a-z]|\\-)*' "$source/packaging/towerstack-leaderboard.8" | sed 's/\\//g' |
      grep -vx -- --verify-replay | sort -u >"$tmp/service-man.txt"
    diff -u "$tmp/service-help.txt" "$tmp/service-man.txt" ||
      fail "towerstack-leaderboard.8 and its --help list different flags (- help, + man)"
    if command -v man >/dev/null; then
      for page in towerstack.6 towerstack-leaderboard.8; do
        warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$source/packaging/$page" 2>&1 >/dev/null)"
        [ -z "$warnings" ] || fail "man warns on $page: $warnings"
      done
    fi
    ;;
  *)
    fail "unknown check $check"
    ;;
esac
echo "ok: $check"
