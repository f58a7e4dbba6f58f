#!/usr/bin/env bash
# mvdb sync beside vdirsyncer on the same Radicale, on loopback, with N contacts (1,000 unless
# told): a first upload, a first download into an empty book, a sync with nothing to do and one
# with one change, each a whole process, timed with its peak memory. Each tool syncs an address
# book of its own user, so neither finds the other's cards.
#   bench/sync_vs_vdirsyncer.sh BUILD_DIR [N]
set -euo pipefail
build=$(cd "${1:?usage: $0 BUILD_DIR [N]}" && pwd)
n=${2:-1000}
mvdb=$build/bin/mvdb
for tool in radicale vdirsyncer; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$work"' EXIT
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
url=http://127.0.0.1:$port/
printf 'memvora:secret\nvdir:secret\n' >"$work/users"
cat >"$work/radicale.conf" <<CONF
[server]
hosts = 127.0.0.1:$port
[auth]
type = htpasswd
htpasswd_filename = $work/users
htpasswd_encryption = plain
[storage]
filesystem_folder = $work/collections
[logging]
level = warning
CONF
radicale --config "$work/radicale.conf" &
server=$!
until python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 1)" 2>/dev/null; do sleep 0.1; done

timed() { # LABEL COMMAND...: "LABEL  seconds  peak KB"
  local label=$1
  shift
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>&1
  read -r seconds kb <"$work/time"
  printf '%-34s %8s s %8s KB\n' "$label" "$seconds" "$kb"
}

# Memvora: a generated book to be sent, then read into an empty one.
"$build/bench/mvbench_generate" "$work/up" "$n" >/dev/null
# vdirsyncer syncs the contacts alone: the generated to-dos stay out of Memvora's side too.
"$mvdb" --dir "$work/up" sql "DELETE FROM TblToDoList" >/dev/null
mkdir "$work/down" && "$mvdb" --dir "$work/down" init >/dev/null
for book in up down; do
  "$mvdb" --dir "$work/$book" sync --setup "$url" --user memvora --password-command 'echo secret' >/dev/null
done

# vdirsyncer: the same people as one file each, to be sent and read back into an empty folder.
"$mvdb" --dir "$work/up" export --vcard3 "$work/all.vcf" >/dev/null
mkdir -p "$work/vd-up/book" "$work/vd-down/book"
python3 - "$work/all.vcf" "$work/vd-up/book" <<'PY'
import re, sys
cards = re.findall(r'BEGIN:VCARD.*?END:VCARD\r?\n', open(sys.argv[1], newline='').read(), re.S)
for i, card in enumerate(cards):
    open(f'{sys.argv[2]}/{i}.vcf', 'w', newline='').write(card)
PY
curl -s -o /dev/null -u vdir:secret -X MKCOL "${url}vdir/book/" -H 'Content-Type: application/xml' --data \
  '<?xml version="1.0"?><d:mkcol xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:carddav"><d:set><d:prop><d:resourcetype><d:collection/><c:addressbook/></d:resourcetype></d:prop></d:set></d:mkcol>'
for side in up down; do
  mkdir -p "$work/vd-$side/status"
  cat >"$work/vd-$side/config" <<CONF
[general]
status_path = "$work/vd-$side/status/"
[pair contacts]
a = "local"
b = "server"
collections = [["book", "book", "book"]]
[storage local]
type = "filesystem"
path = "$work/vd-$side/"
fileext = ".vcf"
[storage server]
type = "carddav"
url = "$url"
username = "vdir"
password = "secret"
CONF
  (yes || :) | vdirsyncer -c "$work/vd-$side/config" discover >/dev/null 2>&1 # yes ends by SIGPIPE
done

# The short syncs: five runs of each tool, taken in turns so that both meet the same load on the
# machine, each run after PREPARE (shell text, not timed); the median of each.
turn() { # LABEL PREPARE COMMAND...: one run of one tool
  eval "$2"
  /usr/bin/time -f "%e %M" -o "$work/time" "${@:3}" >/dev/null 2>&1
  cat "$work/time" >>"$work/runs-$1"
}
median_of() { # LABEL
  read -r seconds kb < <(sort -n "$work/runs-$1" | sed -n 3p)
  printf '%-34s %8s s %8s KB  (median of 5)\n' "$1" "$seconds" "$kb"
}
# One person changed between syncs, as a user does between two automatic syncs: the sync before
# the change (not timed) ran two seconds after the one before it.
change=0
mvdb_change() {
  sleep 2
  "$mvdb" --dir "$work/down" sync >/dev/null
  change=$((change + 1))
  "$mvdb" --dir "$work/down" sql "UPDATE TblNameAddress SET City = 'Lund $change' WHERE NameID = (SELECT min(NameID) FROM TblNameAddress)" >/dev/null
}
vdir_change() {
  sleep 2
  vdirsyncer -c "$work/vd-down/config" sync >/dev/null 2>&1
  change=$((change + 1))
  sed -i "s/^FN:.*/FN:Changed Person $change/" "$(ls "$work"/vd-down/book/*.vcf | head -1)"
}

# Each step by one tool, then the other.
timed "mvdb sync: first upload" "$mvdb" --dir "$work/up" sync
timed "vdirsyncer sync: first upload" vdirsyncer -c "$work/vd-up/config" sync
timed "mvdb sync: first download" "$mvdb" --dir "$work/down" sync
timed "vdirsyncer sync: first download" vdirsyncer -c "$work/vd-down/config" sync
for _ in 1 2 3 4 5; do
  turn "mvdb sync: nothing to do" : "$mvdb" --dir "$work/down" sync
  turn "vdirsyncer sync: nothing to do" : vdirsyncer -c "$work/vd-down/config" sync
done
median_of "mvdb sync: nothing to do"
median_of "vdirsyncer sync: nothing to do"
for _ in 1 2 3 4 5; do
  turn "mvdb sync: one change" mvdb_change "$mvdb" --dir "$work/down" sync
  turn "vdirsyncer sync: one change" vdir_change vdirsyncer -c "$work/vd-down/config" sync
done
median_of "mvdb sync: one change"
median_of "vdirsyncer sync: one change"
