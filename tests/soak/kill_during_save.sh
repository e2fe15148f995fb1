#!/bin/bash
# Kill during save: psctl ended with SIGTERM (it then saves its schedule)
# and killed with SIGKILL a random moment later, TRIALS times. Whatever the
# moment, "abusedps.txt" must afterwards be either the old schedule or the
# new one, whole, byte for byte, and the next psctl must start on it (the
# lock of a killed one is gone with it).
#
# The old file is one that psctl rewrites differently when it saves: LF line
# ends, hexadecimal and absolute times, fewer than 19 lines; the new one is
# what a clean run writes from it. The kill delays are spread evenly over
# the time psctl takes from SIGTERM to its new file (measured first), and a
# quarter more, so that the kills fall before, during and after the save;
# each trial is counted by
# what it left: the old file (killed before the rename), a temporary file
# beside it (killed while writing it), the new file (killed after the
# rename, or too late to kill).
#
# psctl runs on the built-in coder (RDS_COM1=sim) in a pty that script(1)
# makes, in a scratch directory of its own.
# Usage: kill_during_save.sh BUILD_DIR [TRIALS] [RESULTS_FILE]
set -u
BUILD=$(cd "${1:?usage: $0 BUILD_DIR [TRIALS] [RESULTS_FILE]}" && pwd) || exit 1
TRIALS=${2:-1000}
RESULTS=${3:-}
DIR=$(mktemp -d "${TMPDIR:-/tmp}/rds-kill.XXXXXX")
PID=""
cleanup() {
    [ -n "$PID" ] && kill -KILL "$PID" 2>/dev/null
    rm -rf "$DIR"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
# The clock in microseconds, without a fork: the kills must land within
# the few milliseconds a save takes.
now_us() {
    NOW=${EPOCHREALTIME/./}
    NOW=$((10#$NOW))
}

SITE="$DIR/site"
mkdir -p "$SITE"
printf '0x1C200 0x1DE20~GOOD MORNING\n1711958400 1711962000~ABSOLUTE\n0 0~ALL WEEK\n-60 60~AROUND MIDNIGHT\n' > "$DIR/old"

# start: psctl in a pty of its own, in the site directory; sets PID.
start() {
    (cd "$SITE" && exec env TERM=xterm-256color LC_ALL=C.UTF-8 RDS_COM1=sim \
        script -qfec "exec $(printf '%q' "$BUILD/psctl") --socket $(printf '%q' "$DIR/psctl.sock")" /dev/null </dev/null >/dev/null 2>&1) &
    local wrapper=$! i
    PID=""
    for ((i = 0; i < 500; i++)); do
        PID=$(pgrep -n -x psctl -P "$wrapper")
        # Up: it holds the lock and has read the schedule (its window is
        # built once the screen is drawn; give it that moment).
        [ -n "$PID" ] && [ -e "$SITE/abusedps.txt.lock" ] && break
        sleep 0.005
    done
    [ -n "$PID" ] || fail "psctl did not start"
    sleep 0.15
    WRAPPER=$wrapper
}
stop_wait() {
    wait "$WRAPPER" 2>/dev/null
    PID=""
}

# The new file: what a clean run writes from the old one.
cp "$DIR/old" "$SITE/abusedps.txt"
start
kill -TERM "$PID"
stop_wait
cp "$SITE/abusedps.txt" "$DIR/new"
cmp -s "$DIR/old" "$DIR/new" && fail "psctl wrote the old file back unchanged"
[ "$(grep -c $'\r$' "$DIR/new")" -eq 19 ] || fail "the new file is not 19 CR LF lines"

# How long psctl takes from SIGTERM to the new file in place, to spread
# the kills over that and a quarter more (watched with the shell's own
# tests: no fork between two looks).
total=0
for ((i = 0; i < 10; i++)); do
    cp "$DIR/old" "$SITE/abusedps.txt"
    start
    touch "$DIR/before"
    now_us; t0=$NOW
    kill -TERM "$PID"
    until [ "$SITE/abusedps.txt" -nt "$DIR/before" ] || ! kill -0 "$PID" 2>/dev/null; do :; done
    now_us
    total=$((total + NOW - t0))
    stop_wait
done
span=$((total / 10 * 5 / 4))
echo "psctl has saved $((total / 10)) us after SIGTERM; kills spread over $span us"

old=0 new=0 partial=0 late=0 lost=0
for ((trial = 1; trial <= TRIALS; trial++)); do
    rm -f "$SITE"/abusedps.txt.??????
    cp "$DIR/old" "$SITE/abusedps.txt"
    start
    delay=$(((RANDOM << 15 | RANDOM) % (span + 1)))
    now_us
    until=$((NOW + delay))
    kill -TERM "$PID"
    while now_us; [ "$NOW" -lt "$until" ]; do :; done
    if kill -KILL "$PID" 2>/dev/null; then :; else late=$((late + 1)); fi
    stop_wait
    if cmp -s "$SITE/abusedps.txt" "$DIR/old"; then
        old=$((old + 1))
    elif cmp -s "$SITE/abusedps.txt" "$DIR/new"; then
        new=$((new + 1))
    else
        lost=$((lost + 1))
        echo "trial $trial (kill after $delay us): abusedps.txt is neither schedule:" >&2
        od -c "$SITE/abusedps.txt" | head -n 5 >&2
    fi
    # A temporary file left beside it: the kill came while it was written.
    ls "$SITE" | grep -qE '^abusedps\.txt\.[A-Za-z0-9]{6}$' && partial=$((partial + 1))
done
rm -f "$SITE"/abusedps.txt.??????

# The next run starts on what the last kill left.
start
kill -TERM "$PID"
stop_wait

line="trials $TRIALS old $old new $new killed-while-writing $partial ended-before-kill $late lost $lost span-us $span"
echo "$line"
[ -z "$RESULTS" ] || echo "$line" >> "$RESULTS"
[ "$lost" -eq 0 ] || fail "$lost of $TRIALS schedules lost"
echo "PASS"
