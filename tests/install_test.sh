#!/bin/sh
# The installed tree and the Debian package: `cmake --install` leaves a
# program that runs from its prefix and finds its module in
# lib/scenario-builder, a gzipped man page that names every subcommand, a
# README whose links and pictures are there, the reference and examples
# that build from a copy as the tutorial says and that `serve` serves; the package holds exactly
# the files the install puts in place and lintian finds nothing in it.
#
#   install_test.sh BUILD_DIR
set -eu
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "install_test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/prefix" >/dev/null
prefix="$work/prefix"
program="$prefix/bin/scenario-builder"
"$program" --version >/dev/null || fail "the installed program does not run"
[ "$(ls "$prefix/bin")" = scenario-builder ] || fail "bin/ holds more than the program: $(ls "$prefix/bin")"
mkdir "$work/run"
env -u DISPLAY "$program" --dir "$work/run" </dev/null || fail "the installed program's plain run failed"
[ "$(ls "$work/run" | wc -l)" -eq 6 ] || fail "the plain run left $(ls "$work/run" | wc -l) files, not 6"

# The module is loaded when a display is named, before the display is
# asked: one that does not answer still shows where it is looked for.
module="$prefix/lib/scenario-builder/scenario-builder-desktop.so"
if grep -q '^SB_HAVE_FLTK:INTERNAL=ON' "$build/CMakeCache.txt" 2>/dev/null || [ -e "$build/scenario-builder-desktop.so" ]; then
  [ -f "$module" ] || fail "no desktop module in lib/scenario-builder"
  if command -v strace >/dev/null; then
    mkdir "$work/shown"
    DISPLAY=:nowhere ASAN_OPTIONS=detect_leaks=0 strace -f -e trace=openat -o "$work/opened" "$program" --dir "$work/shown" </dev/null >/dev/null 2>&1 ||
      fail "the plain run failed with a display that does not answer"
    grep -q "lib/scenario-builder/scenario-builder-desktop.so\", O_RDONLY" "$work/opened" ||
      fail "the installed program did not load its module from lib/scenario-builder"
  fi
fi

# The tutorial: the installed example is read-only for its users, so it is
# copied into a folder of one's own, then checked and compiled there.
cp -r "$prefix/share/scenario-builder/examples/valle" "$work/valle"
chmod -R u+w "$work/valle"
env -u DISPLAY "$program" check --route Valle --train 101 --dir "$work/valle" >/dev/null ||
  fail "the installed example does not check clean"
env -u DISPLAY "$program" compile --route Valle --train 101 --dir "$work/valle" --quiet ||
  fail "the installed example does not compile from a copy"
# The HTTP server is inside the program: the installed one serves its
# copy, with nothing beside it to load, and ends on Ctrl-C.
env -u DISPLAY "$program" serve --route Valle --train 101 --dir "$work/valle" >"$work/serve.out" 2>"$work/serve.err" &
serving=$!
for _ in $(seq 100); do [ -s "$work/serve.out" ] && break; sleep 0.1; done
kill -INT $serving
wait $serving || fail "the installed serve failed: $(cat "$work/serve.err")"
grep -qx 'http://127\.0\.0\.1:[0-9]*/' "$work/serve.out" || fail "the installed serve printed no address: $(cat "$work/serve.out")"
grep -q "cp -r /usr/share/scenario-builder/examples/valle" "$prefix/share/scenario-builder/examples/valle/README.md" ||
  fail "the example's README does not copy it before compiling"

doc="$prefix/share/doc/scenario-builder"
for f in copyright changelog.Debian.gz README.md docs/format.md; do
  [ -f "$doc/$f" ] || fail "no $f in the documentation"
done
# Every link and picture of the installed README, and the places it sends
# authors to, are found from where it stands.
for target in $(grep -o '](\([^)#]*\))' "$doc/README.md" | sed 's/^](//; s/)$//') docs/format.md examples/valle/Valle_linea.txt; do
  [ -e "$doc/$target" ] || fail "the installed README points at $target, which is not there"
done

page="$prefix/share/man/man1/scenario-builder.1.gz"
[ -f "$page" ] || fail "no gzipped man page"
for gz in "$page" "$doc/changelog.Debian.gz"; do
  gzip -dc "$gz" | gzip -9n | cmp -s - "$gz" || fail "$gz is not gzipped with -9n"
done
if command -v man >/dev/null; then
  text=$(MANWIDTH=100 man -l "$page" 2>/dev/null | col -b)
  for command in check compile inspect plot texts view serve; do
    printf '%s\n' "$text" | grep -q "scenario-builder $command" || fail "the man page does not show $command"
  done
  printf '%s\n' "$text" | grep -q "EXIT STATUS" || fail "the man page has no exit statuses"
fi

(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null) || fail "cpack failed"
deb=$(ls "$work/package"/*.deb)
listed() { dpkg-deb -c "$deb" | awk -v kind="$1" 'substr($1, 1, 1) == kind { sub("^\\./usr/", "", $6); print $6 }' | sort; }
listed - >"$work/in-package"
(cd "$prefix" && find . -type f | sed 's|^\./||' | sort) >"$work/installed"
diff "$work/installed" "$work/in-package" || fail "the package's files are not the installed ones"
listed l >"$work/links-in-package"
(cd "$prefix" && find . -type l | sed 's|^\./||' | sort) >"$work/links-installed"
diff "$work/links-installed" "$work/links-in-package" || fail "the package's links are not the installed ones"
dpkg-deb -f "$deb" Depends | grep -q libc6 || fail "the package declares no dependencies"

# Errors and warnings fail; the overrides the package carries are listed,
# with their reasons, in cmake/debian/lintian-overrides.
command -v lintian >/dev/null || fail "lintian is missing (Debian package lintian: make test-deps)"
lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1 ||
  { cat "$work/lintian" >&2; fail "lintian finds faults in the package"; }
echo "install_test: installed tree and package agree ($(wc -l <"$work/installed") files), lintian clean"
