#!/usr/bin/env bash
# Peak memory and time of `mvdb sync`'s first download as the address book grows: 1,000, 10,000
# and 100,000 cards from bench/many_cards_server.py on loopback, each into an empty book, a whole
# process each. Memory should stay nearly flat: the listing and the cards are read as they
# stream in and applied a batch at a time.
#   bench/sync_many_cards.sh BUILD_DIR [N...]
set -euo pipefail
build=$(cd "${1:?usage: $0 BUILD_DIR [N...]}" && pwd)
shift
[ $# -gt 0 ] && sizes=("$@") || sizes=(1000 10000 100000)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
server=
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
for n in "${sizes[@]}"; do
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  python3 "$here/many_cards_server.py" "$port" "$n" &
  server=$!
  until python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 1)" 2>/dev/null; do sleep 0.1; done
  book=$work/book-$n
  mkdir "$book" && "$build/bin/mvdb" --dir "$book" init >/dev/null
  "$build/bin/mvdb" --dir "$book" sync --setup "http://127.0.0.1:$port/book/" --user bench \
    --password-command 'echo secret' >/dev/null
  /usr/bin/time -f "%e %M" -o "$work/time" "$build/bin/mvdb" --dir "$book" sync >"$work/out"
  read -r seconds kb <"$work/time"
  printf 'first download of %7d cards  %8s s  %8s KB peak  (%s)\n' "$n" "$seconds" "$kb" "$(head -1 "$work/out")"
  kill "$server"
  wait "$server" 2>/dev/null || true
  server=
done
