#!/bin/sh
# What strace sees the program sync and rename, call by call. Every synced
# file is synced before the first rename of its set, and the folder after
# the last; what does not stay is not synced at all.
#
#   sync_order_test.sh PROGRAM        (exit 77: strace is missing, skipped)
set -eu
program=$1
command -v strace >/dev/null || { echo "sync_order_test: no strace, skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "sync_order_test: $*" >&2; cat "$work/trace" >&2; exit 1; }

# One word a call: W (a temporary's writeback started for the rest of the
# file, once its content is whole), w (the writeback of a part of a large
# content started while the rest is still being written), S (a temporary
# synced; the syncs of a set wait side by side, on threads of their own,
# so a sync may show as begun and, later, resumed), R (a rename), F (the
# folder synced), X (any other sync, or one that failed: there must be
# none).
calls() {
  rm -f "$work/trace"
  # The leak checker of a sanitizer build cannot run under ptrace.
  strace -f -y -o "$work/trace" -e trace=fsync,fdatasync,sync,syncfs,sync_file_range,rename,renameat,renameat2 \
    env -u DISPLAY ASAN_OPTIONS=detect_leaks=0 "$program" "$@" >/dev/null || fail "$* failed"
  sed -n -e 's/.*sync_file_range([0-9]*<[^>]*\/\.sb-tmp-[^>]*>, [0-9]*, 0, SYNC_FILE_RANGE_WRITE) = 0$/W/p;t' \
         -e 's/.*sync_file_range([0-9]*<[^>]*\/\.sb-tmp-[^>]*>, [0-9]*, [1-9][0-9]*, SYNC_FILE_RANGE_WRITE) = 0$/w/p;t' \
         -e 's/.*<\.\.\. fsync resumed>.* = 0$//;t' \
         -e 's/.*fsync([0-9]*<[^>]*\/\.sb-tmp-[^>]*>\()\| <unfinished\).*/S/p;t' \
         -e "s|.*fsync([0-9]*<$work/run>).*|F|p;t" \
         -e 's/.*rename[a-z0-9]*(.*) = 0$/R/p;t' \
         -e '/sync/s/.*/X/p' \
         "$work/trace" | tr -d '\n'
}
# The parts' writebacks are told apart from the order they keep: every one
# comes before the first sync.
expect() {
  want=$1
  shift
  all=$(calls "$@")
  case $all in *S*w*) fail "$*: a part's writeback started after a sync: $all" ;; esac
  got=$(printf '%s' "$all" | tr -d w)
  [ "$got" = "$want" ] || fail "$*: calls in the order $got, not $want"
}

mkdir "$work/run"
# The author's texts: one durable set, so that --force replaces both or
# neither; its record synced and renamed into place before them. Every
# content's writeback is started before the first sync waits.
expect WWWSSSRRRF texts --dir "$work/run"
# A compile: the three compiled files as one set, its record synced and
# renamed into place before the first of them.
expect WWWWSSSSRRRRF compile --route Ortesa-Vildoro --train 418 --dir "$work/run"
rm -f "$work/run"/*
# The plain run: the two source texts renamed into place unsynced (they are
# read back and deleted under the lock), then the papers and the compiled
# files as one set: the six temporaries and the record synced side by side,
# all their writebacks started first, the record renamed into place
# before the six, and one folder sync. Eight syncs in all.
expect RRWWWWWWWSSSSSSSRRRRRRRF --dir "$work/run"
all=$(calls --dir "$work/run")
syncs=$(printf '%s' "$all" | tr -d RWw)
[ ${#syncs} -eq 8 ] || fail "the plain run made ${#syncs} syncs, not 8"
# The plan file, megabytes long, goes to the disk while it is written.
case $all in *w*) ;; *) fail "the plain run started no writeback while its plan file was written: $all" ;; esac
