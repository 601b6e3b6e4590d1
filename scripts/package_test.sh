#!/usr/bin/env bash
# The Debian package and the release archive as a user gets them: the .deb
# built by CPack passes lintian, installs with apt-get, runs from /usr/bin
# with its helpers in /usr/libexec, and its purge leaves nothing behind; the
# release archive unpacked into a fresh folder and `cmake --install` into a
# prefix find their helpers too. Expects a finished build in build/.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$here/build"
id=org.example.Folioquill
version="$(tr -d ' \n\r\t' <"$here/VERSION")"
work="$(mktemp -d)"
trap 'rm -rf -- "$work"' EXIT

passed=0 failed=0
check() {  # check WHAT COMMAND...
  local what="$1"; shift
  if "$@" >"$work/out" 2>&1; then
    passed=$((passed + 1)); echo "ok - $what"
  else
    failed=$((failed + 1)); echo "not ok - $what"; sed 's/^/    /' "$work/out" | tail -40
  fi
}

# The versions written by hand follow the VERSION file.
check "packaging/changelog's newest entry is $version-1" \
  grep -q "^folioquill ($version-1) " <(head -1 "$here/packaging/changelog")
check "the metainfo's newest release is $version" \
  grep -q "<release version=\"$version\"" <(grep -m1 "<release " "$here/packaging/$id.metainfo.xml")

check "cpack builds the .deb" cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/deb"
deb="$(ls "$work"/deb/folioquill_*.deb 2>/dev/null | head -1)"
check "lintian: no error, no warning" lintian --fail-on error,warning --display-level '>=warning' "$deb"

# The release archive, unpacked as the updater would, into a fresh folder.
check "release.sh builds the archive" "$here/scripts/release.sh" "$build" "$work/release" "http://127.0.0.1/folioquill"
mkdir -p "$work/fresh"
check "the archive unpacks" tar -C "$work/fresh" -xzf "$work/release/Folioquill-$version.tar.gz"
check "the archive's program answers -help" "$work/fresh/Folioquill/folioquill" -help
programs="$work/fresh/Folioquill/folioquill"
# A copy whose helpers are gone, for the errors that name the package.
cp -a "$work/fresh/Folioquill" "$work/helperless" && rm -f "$work"/helperless/folioquill-*

# cmake --install into a prefix of its own: helpers out of bin.
check "cmake --install into a prefix" cmake --install "$build" --prefix "$work/local"
check "the prefix's helpers are in libexec/folioquill, not in bin" \
  bash -c "test -x '$work/local/libexec/folioquill/folioquill-ocr' && test -x '$work/local/libexec/folioquill/folioquill-render' && test -x '$work/local/libexec/folioquill/folioquill-parse' && test -x '$work/local/libexec/folioquill/folioquill-pdf' && ! compgen -G '$work/local/bin/folioquill-*'"
programs+=":$work/local/bin/folioquill"

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
  if sudo -n true 2>/dev/null; then sudo_cmd=(sudo -n); else sudo_cmd=(none); fi
fi
if [[ "${sudo_cmd[0]:-}" == none ]]; then
  echo "# skipped: installing the .deb needs root or passwordless sudo"
elif [[ -z "$deb" ]]; then
  failed=$((failed + 1)); echo "not ok - no .deb to install"
else
  as_root() { "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive "$@"; }
  snapshot() { find /usr /etc /opt /var/lib/folioquill -xdev 2>/dev/null | sort; }
  as_root apt-get purge -y -q folioquill >/dev/null 2>&1
  snapshot >"$work/before"
  check "apt-get installs the .deb" as_root apt-get install -y -q "$deb"
  dpkg -L folioquill >"$work/files" 2>/dev/null
  check "/usr/bin/folioquill -help" bash -c '/usr/bin/folioquill -help | grep -q "folioquill -new"'
  check "helpers in /usr/libexec/folioquill only" \
    bash -c 'test -x /usr/libexec/folioquill/folioquill-ocr && test -x /usr/libexec/folioquill/folioquill-render && test -x /usr/libexec/folioquill/folioquill-parse && test -x /usr/libexec/folioquill/folioquill-pdf && ! compgen -G "/usr/bin/folioquill-*"'
  check "/usr/bin/folioquill loads no document parser" "$here/scripts/no_parsers_linked.sh" /usr/bin/folioquill
  check "the manual page reads" bash -c 'man -l /usr/share/man/man1/folioquill.1.gz | grep -q FOLIOQUILL_TRACE'
  check "icons at every size, scalable and symbolic" bash -c "
    for s in 16 24 32 48 64 128 256 512; do
      [[ \$(identify -format %wx%h /usr/share/icons/hicolor/\${s}x\${s}/apps/$id.png) == \${s}x\${s} ]] || { echo no \$s px icon; exit 1; }
    done
    test -f /usr/share/icons/hicolor/scalable/apps/$id.svg && test -f /usr/share/icons/hicolor/symbolic/apps/$id-symbolic.svg"
  check "desktop-file-validate" desktop-file-validate "/usr/share/applications/$id.desktop"
  check "appstreamcli validate --strict" appstreamcli validate --strict --no-net "/usr/share/metainfo/$id.metainfo.xml"
  programs="/usr/bin/folioquill:$programs"
fi

# Each copy opens a document and reads a picture under Xvfb.
if FQ_INSTALLED_PROGRAMS="$programs" FQ_HELPERLESS_PROGRAM="$work/helperless/folioquill" FOLIOQUILL_BINARY="${programs%%:*}" \
  xvfb-run -a -s "-screen 0 1920x1080x24" \
  node --test --test-concurrency=1 "$here/tests/e2e/installed.test.mjs" >"$work/e2e" 2>&1; then
  passed=$((passed + 1)); echo "ok - each installed copy renders Markdown and reads a picture; one without helpers says so"
  grep -E '^# (tests|pass|fail|skipped) ' "$work/e2e" | sed 's/^# /    /'
else
  failed=$((failed + 1)); echo "not ok - an installed copy"; tail -60 "$work/e2e"
fi

if [[ "${sudo_cmd[0]:-}" != none && -n "$deb" ]]; then
  check "apt-get purge" as_root apt-get purge -y -q folioquill
  check "the purge leaves no file of the package" bash -c "
    left=\$(while read -r f; do [[ -f \"\$f\" || -L \"\$f\" ]] && echo \"\$f\"; done <'$work/files'); [[ -z \$left ]] || { echo \"\$left\"; exit 1; }"
  snapshot >"$work/after"
  check "the purge leaves the file tree as before the install" diff "$work/before" "$work/after"
fi

echo "package: $passed passed, $failed failed"
((failed == 0))
