#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real program from start to end: a second copy is turned away without touching the
# settings, and SIGTERM ends the first copy with every setting saved and nothing else lost.
set -u
nuvio="$1"
work="$(mktemp -d)"
first=""
cleanup() {
  [ -n "$first" ] && kill -KILL "$first" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir "$work/install"
echo '<html><body>radio</body></html>' >"$work/install/netradio.html"
echo 'fresh' >"$work/install/filelist.txt" # the local pages count as current
python3 -c "import wave,sys
w = wave.open(sys.argv[1], 'wb'); w.setnchannels(1); w.setsampwidth(1); w.setframerate(8000)
w.writeframes(bytes([128]) * 800); w.close()" "$work/install/update.wav"
hive="$work/hive.reg"
printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Other]\r\n"keep"="me"\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Trelvander\\nuvio]\r\n"InstallPath"="%s"\r\n"AppStartSide"="10"\r\n"Unknown"=dword:00000007\r\n' \
  "$work/install" >"$hive"
export NUVIO_REGISTRY="$hive"
export XDG_CACHE_HOME="$work/cache"

wait_for_window() { # name pattern [pid]; prints the window id
  # Other tests may show windows of the same name on the same display: with a pid, only
  # that process's windows count.
  for _ in $(seq 1 200); do
    id="$(xdotool search --onlyvisible ${2:+--pid "$2"} --name "$1" 2>/dev/null | head -n 1)"
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# Sends SIGTERM to the first copy and expects it gone, with exit code 0, within SECONDS.
terminate_within() { # seconds what
  kill -TERM "$first"
  local steps
  steps=$(awk -v s="$1" 'BEGIN { print int(s * 20) }')
  for _ in $(seq 1 "$steps"); do kill -0 "$first" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$first" 2>/dev/null && fail "$2: SIGTERM did not end the program"
  wait "$first"
  local code=$?
  first=""
  [ "$code" -eq 0 ] || fail "$2: the program ended with $code after SIGTERM"
}

# The two questions a terminal may ask, answered there, with no window.
[ "$("$nuvio" --version)" = "nuvio 1.00" ] || fail "--version did not answer"
"$nuvio" --help | grep -q '^Brug: nuvio \[--help\] \[--version\] \[--import-opml FIL|-\] \[--export-opml FIL|-\]$' ||
  fail "--help did not answer in Danish: $("$nuvio" --help)"

# Feed lists in and out from a terminal with no display: one line and 0, or the reason on
# stderr and 1 with the chosen feeds untouched.
cli() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$nuvio" "$@"; }
printf 'Lokal,http://lokal.example/rss\r\n' >"$work/install/newsfeeds.txt"
cat >"$work/in.opml" <<'OPML'
<?xml version="1.0" encoding="UTF-8"?>
<opml version="2.0"><head><title>Fra en anden læser</title></head><body>
<outline text="Mappe"><outline text="L" xmlUrl="http://lokal.example/rss" htmlUrl="http://lokal.example/"/>
<outline title="A" type="rss" xmlUrl="https://a.example/feed"/></outline></body></opml>
OPML
out="$(cli --import-opml "$work/in.opml" 2>"$work/cli.err")" || fail "--import-opml: $(cat "$work/cli.err")"
[ "$out" = "Feeds importeret fra $work/in.opml: 2 tilføjet, 0 sprunget over" ] || fail "--import-opml said: $out"
printf 'Lokal\r\nhttps://a.example/feed\r\n' >"$work/chosen"
cmp -s "$work/chosen" "$work/install/newsselected.txt" ||
  fail "--import-opml chose: $(cat -A "$work/install/newsselected.txt")"
out="$(cli --export-opml "$work/out.opml" 2>"$work/cli.err")" || fail "--export-opml: $(cat "$work/cli.err")"
[ "$out" = "Feeds eksporteret til $work/out.opml: 2" ] || fail "--export-opml said: $out"
# Each by the name the other reader gave it.
grep -q '<outline type="rss" text="L" title="L" xmlUrl="http://lokal.example/rss"/>' "$work/out.opml" &&
  grep -q '<outline type="rss" text="A" title="A" xmlUrl="https://a.example/feed"/>' "$work/out.opml" ||
  fail "--export-opml wrote: $(cat "$work/out.opml")"
cli --import-opml "$hive" >"$work/cli.out" 2>"$work/cli.err" && fail "--import-opml took the settings file"
[ ! -s "$work/cli.out" ] && grep -q "^nuvio: $hive er ikke en OPML-fil" "$work/cli.err" ||
  fail "--import-opml of no OPML said: $(cat "$work/cli.out" "$work/cli.err")"
cli --export-opml >/dev/null 2>"$work/cli.err" && fail "--export-opml without a file succeeded"
[ "$(cat "$work/cli.err")" = "nuvio: --export-opml kræver et filnavn" ] ||
  fail "--export-opml without a file said: $(cat "$work/cli.err")"
cli --import-opml "$work/none.opml" >/dev/null 2>"$work/cli.err" && fail "--import-opml of no file succeeded"
[ "$(cat "$work/cli.err")" = "nuvio: Filen \"$work/none.opml\" kan ikke åbnes: filen eller mappen findes ikke" ] ||
  fail "--import-opml of no file said: $(cat "$work/cli.err")"
# "-": the OPML alone on the standard output, and read from the standard input.
cli --export-opml - >"$work/stdout.opml" 2>"$work/cli.err" || fail "--export-opml -: $(cat "$work/cli.err")"
grep -q '<outline type="rss" text="L" title="L" xmlUrl="http://lokal.example/rss"/>' "$work/stdout.opml" &&
  head -n 1 "$work/stdout.opml" | grep -q '^<?xml' || fail "--export-opml - wrote: $(cat "$work/stdout.opml")"
[ ! -e ./- ] || fail "--export-opml - made a file named -"
printf 'Lokal\r\n' >"$work/install/newsselected.txt"
out="$(cli --import-opml - <"$work/in.opml" 2>"$work/cli.err")" || fail "--import-opml -: $(cat "$work/cli.err")"
cmp -s "$work/chosen" "$work/install/newsselected.txt" ||
  fail "--import-opml - chose: $(cat -A "$work/install/newsselected.txt")"
# A login written into an imported address, with no session bus for a keyring: the feed is
# chosen without it, the user is told it was not kept, and it stands in no file.
printf '<opml version="2.0"><body><outline text="L" xmlUrl="https://anne:Hemmelig-9@login.example/rss"/></body></opml>' \
  >"$work/login.opml"
out="$(DBUS_SESSION_BUS_ADDRESS='' XDG_RUNTIME_DIR="$work/none" cli --import-opml "$work/login.opml" 2>"$work/cli.err")" ||
  fail "--import-opml with a login: $(cat "$work/cli.err")"
rm "$work/login.opml"
[ "$(tail -n 1 "$work/install/newsselected.txt")" = $'https://login.example/rss\r' ] ||
  fail "--import-opml with a login chose: $(cat -A "$work/install/newsselected.txt")"
grep -q '^Brugernavn og adgangskode til https://login.example:443 er ikke gemt, for der er ingen nøglering' "$work/cli.err" ||
  fail "--import-opml with a login said: $out $(cat "$work/cli.err")"
grep -rq 'Hemmelig-9' "$work" && fail "the password was written to $(grep -rl 'Hemmelig-9' "$work")"
# An unknown option: the usage in the interface language, 2, and no window.
code=0
cli --bogus >"$work/cli.out" 2>"$work/cli.err" || code=$?
[ "$code" -eq 2 ] && grep -q '^nuvio: ukendt tilvalg: --bogus$' "$work/cli.err" &&
  grep -q '^Brug: nuvio ' "$work/cli.err" || fail "--bogus ended with $code: $(cat "$work/cli.err")"
rm "$work/install/newsselected.txt" "$work/install/newsfeeds.txt"

# With no folder of the user's own for the single-instance socket, nothing starts
# unguarded: the reason is on stderr.
touch "$work/no-cache"
code=0
XDG_CACHE_HOME="$work/no-cache" XDG_RUNTIME_DIR= timeout 20 "$nuvio" 2>"$work/unguarded.err" || code=$?
[ "$code" -eq 1 ] || fail "without a private folder the program ended with $code"
grep -q "not started: no folder of the user's own" "$work/unguarded.err" ||
  fail "without a private folder stderr said: $(cat "$work/unguarded.err")"

"$nuvio" 2>"$work/first.err" &
first=$!
wait_for_window '^nuvio v\.1\.00$' "$first" >/dev/null || fail "the main window did not appear"
before="$(sha256sum "$hive")"

"$nuvio" &
second=$!
box="$(wait_for_window '^nuvio$' "$second")" || fail "the second copy showed no message"
xdotool windowfocus --sync "$box" key Return
for _ in $(seq 1 100); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
kill -0 "$second" 2>/dev/null && { kill -KILL "$second"; fail "the second copy did not end"; }
wait "$second"
code=$?
[ "$code" -eq 0 ] || fail "the second copy ended with $code"
[ "$(sha256sum "$hive")" = "$before" ] || fail "the second copy changed the hive"
kill -0 "$first" 2>/dev/null || fail "the first copy ended too"

terminate_within 10 "running"
grep -q 'qt.webenginecontext' "$work/first.err" && fail "the engine's start-up report reached the terminal"

for value in mleft mtop mwidth mheight RefreshInterval MaxNewsPerFeed AppStartSide \
             UpdateNewsOnApplicationStart MinToSysTray ObsFunktion CheckLocalDays UserLanguage; do
  grep -q "^\"$value\"=\"" "$hive" || fail "$value was not saved"
done
grep -q '^"UpdateNewsOnApplicationStart"="-1"' "$hive" || fail "true is not saved as -1"
grep -q '^"MinToSysTray"="0"' "$hive" || fail "false is not saved as 0"
grep -q '^"AppStartSide"="10"' "$hive" || fail "AppStartSide changed"
grep -q '^"keep"="me"' "$hive" || fail "another key was lost"
grep -q '^"Unknown"=dword:00000007' "$hive" || fail "an unknown value was lost"
grep -q "^\"InstallPath\"=\"$work/install\"" "$hive" || fail "InstallPath was lost"
# Stale pages and no vendor server: the failed update is reported, the program still
# starts, and SIGTERM while the report is open ends it with the settings saved.
rm -f "$work/install/filelist.txt"
export NUVIO_SERVER_URL="http://127.0.0.1:1/"
"$nuvio" 2>"$work/report.err" &
first=$!
wait_for_window '^nuvio v\.1\.00$' "$first" >/dev/null || fail "no error report for the failed update"
sleep 0.5
terminate_within 10 "during the start-up report"
grep -q '^nuvio v.1.00: .*\.$' "$work/report.err" || fail "the error report was not also on stderr"
grep -q '^"mleft"="' "$hive" || fail "settings were lost"
unset NUVIO_SERVER_URL

# A feed server that never answers, or answers two bytes a second: a quit during the
# refresh ends the program at once all the same, and the previous page stays whole.
feeds_port_file="$work/feeds.port"
python3 - "$feeds_port_file" <<'PY' &
import socket, sys, threading, time
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(16)
open(sys.argv[1], "w").write(str(listener.getsockname()[1]))
def serve(conn):
    request = conn.recv(4096).decode("latin-1")
    try:
        if "/trickle" in request:
            conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n")
            for _ in range(120):
                conn.sendall(b"<r")
                time.sleep(1)
        else:
            time.sleep(120)
    except OSError:
        pass
    conn.close()
deadline = time.time() + 240
listener.settimeout(1)
while time.time() < deadline:
    try:
        conn, _ = listener.accept()
    except socket.timeout:
        continue
    threading.Thread(target=serve, args=(conn,), daemon=True).start()
PY
feeds_server=$!
trap 'cleanup; kill "$feeds_server" 2>/dev/null' EXIT
for _ in $(seq 1 50); do [ -s "$feeds_port_file" ] && break; sleep 0.1; done
feeds="http://127.0.0.1:$(cat "$feeds_port_file")"
echo fresh >"$work/install/filelist.txt"
: >"$work/install/newsfeeds.txt"
echo previous >"$work/install/news.html"
now() { date +%s.%N; }
for path in stall trickle; do
  printf '%s/%s\r\n' "$feeds" "$path" >"$work/install/newsselected.txt"
  "$nuvio" &
  first=$!
  wait_for_window '^nuvio v\.1\.00$' "$first" >/dev/null || fail "$path: the main window did not appear"
  sleep 3.5 # the start-up refresh (after 2 s) is waiting for the feed
  kill -0 "$first" 2>/dev/null || fail "$path: the program ended by itself"
  sed -i '/^"mleft"=/d' "$hive"
  asked="$(now)"
  terminate_within 5 "$path"
  took="$(awk -v a="$asked" -v b="$(now)" 'BEGIN { print b - a }')"
  awk -v t="$took" 'BEGIN { exit !(t < 2) }' || fail "$path: the quit took $took s"
  grep -q '^"mleft"="' "$hive" || fail "$path: the settings were not saved"
  [ "$(cat "$work/install/news.html")" = previous ] || fail "$path: the previous page was lost"
  ls "$work/install" | grep -q 'news\.html\.' && fail "$path: a temporary page was left behind"
done

# SIGTERM while the window's creation waits on its first box (no settings yet): the
# program ends at once, with the settings written.
rm -f "$hive"
"$nuvio" 2>/dev/null &
first=$!
wait_for_window '^nuvio v\.1\.00$' "$first" >/dev/null || fail "no box about the missing settings"
terminate_within 2 "during the first box"
grep -q '^"mleft"="' "$hive" || fail "the settings were not saved after SIGTERM during the first box"

# Under Wayland the program cannot know where its window is: the place saved under X11
# is kept as it was (the size is still saved).
if command -v weston >/dev/null 2>&1; then
  runtime="$work/wayland"
  mkdir -m 700 "$runtime"
  XDG_RUNTIME_DIR="$runtime" weston --backend=headless-backend.so --socket=nuvio-test \
    --width=1280 --height=1024 >"$work/weston.log" 2>&1 &
  compositor=$!
  for _ in $(seq 1 100); do [ -S "$runtime/nuvio-test" ] && break; sleep 0.1; done
  printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Trelvander\\nuvio]\r\n"InstallPath"="%s"\r\n"mleft"="100"\r\n"mtop"="50"\r\n"mheight"="600"\r\n' \
    "$work/install" >"$hive"
  XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=nuvio-test QT_QPA_PLATFORM=wayland "$nuvio" \
    2>"$work/wayland.err" &
  first=$!
  sleep 6
  terminate_within 10 "under Wayland"
  kill "$compositor" 2>/dev/null
  grep -q '^"mleft"="100"' "$hive" && grep -q '^"mtop"="50"' "$hive" ||
    fail "under Wayland the saved place was replaced: $(grep -a '^"m' "$hive" | tr '\r\n' '  ')"
  grep -q '^"mheight"="' "$hive" || fail "under Wayland the size was not saved"
fi
# Under a window manager that draws frames (on a display of its own): the window's outer
# bounds, frame included, are what the settings say after any number of restarts, at scale
# 1 and 2, and a saved place off the screen's free room is brought back inside it.
if command -v openbox >/dev/null 2>&1 && command -v Xvfb >/dev/null 2>&1; then
  Xvfb -displayfd 3 -screen 0 1280x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  xserver=$!
  for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  framed=":$(cat "$work/display")"
  DISPLAY="$framed" openbox >/dev/null 2>&1 &
  wm=$!
  # The window manager is there once it names itself on the root window.
  for _ in $(seq 1 100); do
    DISPLAY="$framed" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
  trap 'cleanup; kill "$feeds_server" "$wm" "$xserver" 2>/dev/null' EXIT
  : >"$work/install/newsselected.txt"
  # The outer bounds in device pixels as the window manager shows them: "x y w h".
  outer_bounds() { # window
    local extents geometry
    extents="$(DISPLAY="$framed" xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null |
      sed -n 's/.*= *\([0-9]*\), *\([0-9]*\), *\([0-9]*\), *\([0-9]*\)$/\1 \2 \3 \4/p')"
    [ -n "$extents" ] || return 1
    geometry="$(DISPLAY="$framed" xwininfo -id "$1" |
      awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
           /^ *Width/ {w=$2} /^ *Height/ {h=$2} END {print x, y, w, h}')"
    echo "$extents $geometry" | awk '{print $5 - $1, $6 - $3, $7 + $1 + $2, $8 + $3 + $4}'
  }
  # Starts the program, waits until its outer bounds hold still, prints them, ends it.
  framed_run() { # what
    DISPLAY="$framed" "$nuvio" 2>>"$work/framed.err" &
    first=$!
    local id now last=""
    id="$(DISPLAY="$framed" wait_for_window '^nuvio v\.1\.00$' "$first")" ||
      fail "$1: the main window did not appear under openbox"
    for _ in $(seq 1 40); do
      sleep 0.25
      now="$(outer_bounds "$id")" || continue
      [ "$now" = "$last" ] && break
      last="$now"
    done
    DISPLAY="$framed" terminate_within 10 "$1" >&2
    echo "$last"
  }
  saved() { grep -a '^"m\(left\|top\|width\|height\)"=' "$hive" | tr -d '\r' | tr '\n' ' '; }
  for scale in 1 2; do
    printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Trelvander\\nuvio]\r\n"InstallPath"="%s"\r\n"mleft"="40"\r\n"mtop"="30"\r\n"mwidth"="300"\r\n"mheight"="340"\r\n' \
      "$work/install" >"$hive"
    first_bounds=""
    for start in 1 2 3 4; do
      bounds="$(QT_SCALE_FACTOR=$scale framed_run "scale $scale, start $start")"
      [ -n "$bounds" ] || fail "scale $scale, start $start: no frame was drawn"
      [ "$(saved)" = '"mleft"="40" "mtop"="30" "mwidth"="300" "mheight"="340" ' ] ||
        fail "scale $scale, start $start: the saved bounds changed: $(saved)"
      [ "$scale" = 1 ] && [ "$bounds" != "40 30 300 340" ] &&
        fail "start $start: the window's outer bounds are $bounds, not 40 30 300 340"
      [ -z "$first_bounds" ] && first_bounds="$bounds"
      [ "$bounds" = "$first_bounds" ] ||
        fail "scale $scale, start $start: outer bounds $bounds after $first_bounds"
    done
  done
  for scale in 1 2; do
    printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Trelvander\\nuvio]\r\n"InstallPath"="%s"\r\n"mleft"="1200"\r\n"mtop"="-50"\r\n"mwidth"="400"\r\n"mheight"="2000"\r\n' \
      "$work/install" >"$hive"
    bounds="$(QT_SCALE_FACTOR=$scale framed_run "off the screen at scale $scale")"
    echo "$bounds" | awk '{exit !($1 >= 0 && $2 >= 0 && $1 + $3 <= 1280 && $2 + $4 <= 768)}' ||
      fail "scale $scale: a window saved off the screen stands at $bounds on a 1280x768 screen"
  done
  kill "$wm" "$xserver" 2>/dev/null
fi
# The display lost under a running window (its X server killed): the program ends, and the
# settings it holds are saved, not only those it wrote before.
if command -v Xvfb >/dev/null 2>&1; then
  : >"$work/lost-display"
  Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/lost-display" 2>/dev/null &
  lost_server=$!
  for _ in $(seq 1 100); do [ -s "$work/lost-display" ] && break; sleep 0.1; done
  lost=":$(cat "$work/lost-display")"
  printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Trelvander\\nuvio]\r\n"InstallPath"="%s"\r\n"UserLanguage"="English"\r\n"UpdateNewsOnApplicationStart"="0"\r\n' \
    "$work/install" >"$hive"
  DISPLAY="$lost" "$nuvio" 2>"$work/lost.err" &
  first=$!
  DISPLAY="$lost" wait_for_window '^nuvio v\.1\.00$' "$first" >/dev/null ||
    fail "lost display: no window"
  sleep 1.5
  # What reached the file before does not count.
  printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Trelvander\\nuvio]\r\n"InstallPath"="%s"\r\n' \
    "$work/install" >"$hive"
  kill -KILL "$lost_server"
  for _ in $(seq 1 100); do kill -0 "$first" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$first" 2>/dev/null && fail "lost display: the program did not end"
  first=""
  grep -q '^"UserLanguage"="English"' "$hive" || fail "lost display: the language was not saved"
fi
echo "1 passed, 0 failed"
