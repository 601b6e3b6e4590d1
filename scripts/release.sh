#!/bin/bash
# Builds the release archive Folioquill-<version>.tar.gz (one top folder
# "Folioquill/" holding the program, its worker programs, the desktop entry
# and the icon) from a build folder, and writes the feed record latest.json
# for it.
#
#   scripts/release.sh BUILD_DIR OUT_DIR URL_BASE [VERSION] [NOTES]
#
# URL_BASE is where the archive will be served from, e.g.
# https://updates.example.org/folioquill ; the feed's url is
# URL_BASE/Folioquill-<version>.tar.gz. VERSION defaults to the VERSION file.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if (($# < 3)); then
  sed -n '2,12p' "$0" >&2
  exit 2
fi
build="$1" out="$2" base="$3"
version="${4:-$(tr -d ' \n\r\t' <"$here/VERSION")}"
notes="${5:-}"
case "$version" in
  *[/\\:*?\"\<\>\|%]* | "" | . | ..) echo "release.sh: a version that cannot name a file: $version" >&2; exit 2 ;;
esac

stage="$(mktemp -d)"
trap 'rm -rf -- "$stage"' EXIT
mkdir -p "$stage/Folioquill" "$out"
install -m 0755 "$build/folioquill" "$stage/Folioquill/folioquill"
# Worker programs that live beside the program, when this build has them.
for worker in "$build"/folioquill-*; do
  [[ -f "$worker" && -x "$worker" ]] && install -m 0755 "$worker" "$stage/Folioquill/"
done
# The archive keeps its helpers beside the program (core/helpers looks there
# after <prefix>/libexec/folioquill).
id=org.example.Folioquill
install -m 0644 "$here/packaging/$id.desktop" "$build/icons/hicolor/256x256/apps/$id.png" "$stage/Folioquill/"

archive="$out/Folioquill-$version.tar.gz"
tar -C "$stage" --owner=0 --group=0 --numeric-owner --sort=name -czf "$archive.tmp" Folioquill
mv -- "$archive.tmp" "$archive"

sha="$(sha256sum "$archive" | cut -d' ' -f1)"
size="$(stat -c %s "$archive")"
published="$(date -u +%Y-%m-%dT%H:%M:%SZ)"
node -e '
  const [version, url, sha256, size, published, notes] = process.argv.slice(1);
  process.stdout.write(JSON.stringify({ version, url, sha256, size: Number(size), published, notes }, null, 2) + "\n");
' "$version" "$base/Folioquill-$version.tar.gz" "$sha" "$size" "$published" "$notes" >"$out/latest.json"
echo "$archive"
