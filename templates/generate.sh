#!/usr/bin/env bash
# Regenerates the shipped templates: builds the generator, writes the .xlsx
# and .docx files, and converts them to .ods and .odt with LibreOffice
# (libreoffice-calc-nogui, libreoffice-writer-nogui), so that the
# OpenDocument templates are what an office suite itself writes.
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
BUILD="${1:-$HERE/../build}"
cmake --build "$BUILD" --target vexa_make_templates
"$BUILD/bin/vexa_make_templates" "$HERE"
PROFILE="$(mktemp -d)"
trap 'rm -rf "$PROFILE"' EXIT
for sub in Xlts Xlss Dots; do
  case $sub in Xlts|Xlss) from=xlsx; to=ods ;; Dots) from=docx; to=odt ;; esac
  soffice -env:UserInstallation="file://$PROFILE" --headless --convert-to "$to" --outdir "$HERE/$sub" "$HERE/$sub"/*."$from" >/dev/null
done
ls -l "$HERE"/Xlts "$HERE"/Xlss "$HERE"/Dots
