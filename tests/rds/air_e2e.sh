#!/bin/bash
# On the air, end to end: q47sim in a real terminal with its receiver view,
# set over its pty by a scripted PC (linkscript), its group stream and its
# signal decoded by our receiver (the view, rdsrx) and by two decoders of
# Debian that nobody here wrote: libv4l2rds for the groups, gr-rds for the
# signal.
#
#   air_e2e.sh BUILD_DIR groups    PI, PS, PTY, TA, radiotext, AF: the view
#                                  shows HELLO within a second, libv4l2rds
#                                  and rdsrx the rest
#   air_e2e.sh BUILD_DIR signal    the same in the signal (gr-rds, rdsrx),
#                                  "Amp 512" raises the level by 3512/3000,
#                                  Test01 sends its pattern, End test data
#   air_e2e.sh BUILD_DIR schedule  psctl against q47sim --variant q47vrt2:
#                                  the scheduled text scrolls through the PS
#                                  in the signal (float samples at 192 kHz
#                                  this time), gr-rds and rdsrx
#
# q47sim runs in the tmux pane and is ended with Ctrl-C, or, with psctl in
# the pane, as a background process of this script ended by its PID. It
# keeps real time, so the script waits for groups to go out by counting the
# lines of the group stream (a group every 87.6 ms). Exits 77 (skipped)
# when a decoder is missing: scripts/install-deps installs them.
set -u
BUILD=$(cd "${1:?usage: $0 BUILD_DIR MODE}" && pwd) || exit 1
MODE=${2:?usage: $0 BUILD_DIR groups|signal|schedule}
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../e2e/e2e.sh"
E2E_TIMEOUT=10
GRRDS=/usr/bin/python3

if [ "$MODE" = groups ] && [ ! -x "$BUILD/v4l2rdscheck" ]; then
    echo "libv4l2rds is missing (scripts/install-deps installs libv4l-dev)"; exit 77
fi
if [ "$MODE" != groups ] && ! "$GRRDS" -c 'import rds, gnuradio' 2>/dev/null; then
    echo "gr-rds is missing (scripts/install-deps installs it)"; exit 77
fi

LINK="$E2E_DIR/q47"
GROUPFILE="$E2E_DIR/groups.txt"
WAV="$E2E_DIR/out.wav"

lines() { wc -l < "$GROUPFILE" 2>/dev/null || echo 0; }

# wait_groups N: until the group stream holds N lines (N groups' time).
wait_groups() {
    local want=$1 i
    for ((i = 0; i < 3000; i++)); do
        [ "$(lines)" -ge "$want" ] && return 0
        sleep 0.01
    done
    e2e_fail "the group stream stopped at $(lines) lines, waiting for $want"
}

# send: the script on standard input, to the coder.
send() { "$BUILD/linkscript" "$LINK" || e2e_fail "linkscript failed"; }

# expect_in FILE TEXT...: every TEXT is a whole line of FILE.
expect_in() {
    local file=$1; shift
    local t
    for t in "$@"; do
        grep -qxF -- "$t" "$file" || e2e_fail "\"$t\" not in $file:
$(cat "$file")"
    done
}

SIM_PID=""
sim_stop() {
    if [ -n "$SIM_PID" ]; then
        kill -TERM "$SIM_PID" 2>/dev/null
        wait "$SIM_PID" 2>/dev/null
        SIM_PID=""
    fi
}
trap 'sim_stop; e2e_cleanup' EXIT

if [ "$MODE" = schedule ]; then
    # The schedule's signal in the other format and rate, for both decoders.
    "$BUILD/q47sim" --link "$LINK" --variant q47vrt2 --groups "$GROUPFILE" --mpx "$WAV" \
        --mpx-format wavfloat --mpx-rate 192000 --commands "$E2E_DIR/commands" \
        >"$E2E_DIR/sim.out" 2>"$E2E_DIR/sim.err" &
    SIM_PID=$!
else
    args=(--link "$LINK" --groups "$GROUPFILE" --receiver)
    [ "$MODE" = signal ] && args+=(--mpx "$WAV")
    e2e_start "$BUILD/q47sim" "${args[@]}"
    e2e_wait_for "receiver"
fi
for ((i = 0; i < 500; i++)); do [ -L "$LINK" ] && break; sleep 0.01; done
[ -L "$LINK" ] || e2e_fail "q47sim made no link"

settings() {
    cat <<'SCRIPT'
# PS names: HELLO alone
00 00 00 0B 00 01 "HELLO"/8
# PI, PTY Sport, TA on
00 03 C2 01
01 04
00 13
# radiotext A, and the flag on A
00 16 "ON AIR: THE MORNING SHOW"/32
00 1A
# AF: 87.6 MHz, 97.5 MHz, LF/MF 531 kHz
00 01 00 04 01 64 FA 10
SCRIPT
}

case "$MODE" in
groups)
    wait_groups 10
    mark=$(lines)
    settings | send
    e2e_wait_for "PS    [HELLO   ]" 3
    wait_groups $((mark + 80))
    e2e_send C-c
    e2e_wait_exit 0 >/dev/null
    # The whole name is on the air within 12 groups (1.05 s) of the command.
    tail -n +$((mark + 1)) "$GROUPFILE" | head -12 | "$BUILD/rdsrx" --log > "$E2E_DIR/first.txt"
    expect_in "$E2E_DIR/first.txt" "PS HELLO   "
    "$BUILD/v4l2rdscheck" "$GROUPFILE" > "$E2E_DIR/v4l2.txt"
    expect_in "$E2E_DIR/v4l2.txt" "PI C201" "PS HELLO   " "PTY 4" "TA 1" "TP 0" "MS 1"
    # libv4l2rds misreads LF/MF frequencies: the VHF ones are checked there,
    # all three with our receiver.
    grep -q "^AF 87600000 97500000" "$E2E_DIR/v4l2.txt" || e2e_fail "AF: $(cat "$E2E_DIR/v4l2.txt")"
    grep -q "^RT ON AIR: THE MORNING SHOW" "$E2E_DIR/v4l2.txt" || e2e_fail "RT: $(cat "$E2E_DIR/v4l2.txt")"
    "$BUILD/rdsrx" --log "$GROUPFILE" > "$E2E_DIR/rx.txt"
    expect_in "$E2E_DIR/rx.txt" "PI C201" "PTY 4 Sport" "TA on" "RT ON AIR: THE MORNING SHOW" \
        "AF 87.6 MHz, 97.5 MHz, 531 kHz"
    ;;
signal)
    echo "00 00 00 04 0B B8" | send  # amplitude 3000
    settings | send
    e2e_wait_for "PS    [HELLO   ]" 3
    a=$(lines)
    wait_groups $((a + 90))
    b=$(lines)
    echo "00 00 00 04 0D B8" | send  # "Amp 512": 3512
    wait_groups $((b + 25))
    c=$(lines)
    echo "00 00 00 09" | send  # Test01
    wait_groups $((c + 25))
    d=$(lines)
    echo "00 00 00 0A" | send  # End test
    wait_groups $((d + 25))
    e2e_send C-c
    e2e_wait_exit 0 >/dev/null
    "$GRRDS" "$HERE/grrds_decode.py" "$WAV" > "$E2E_DIR/grrds.txt" 2> "$E2E_DIR/grrds.err" ||
        e2e_fail "gr-rds: $(cat "$E2E_DIR/grrds.err")"
    # gr-rds passes half-filled names on; the whole one must be among them.
    expect_in "$E2E_DIR/grrds.txt" "0	C201" "1	HELLO   " "2	Sport"
    grep -q "^3	.1" "$E2E_DIR/grrds.txt" || e2e_fail "gr-rds: no TA on: $(sort -u "$E2E_DIR/grrds.txt")"
    grep -q "^4	ON AIR: THE MORNING SHOW" "$E2E_DIR/grrds.txt" || e2e_fail "gr-rds: RT: $(sort -u "$E2E_DIR/grrds.txt")"
    "$BUILD/rdsrx" --log "$WAV" > "$E2E_DIR/rx.txt"
    expect_in "$E2E_DIR/rx.txt" "PI C201" "PS HELLO   " "PTY 4 Sport" "TA on" "RT ON AIR: THE MORNING SHOW"
    # The level and the test pattern, from the file: 192 samples a bit at 228 kHz.
    "$GRRDS" - "$WAV" "$a" "$b" "$c" "$d" <<'PY' || e2e_fail "signal check failed"
import sys, wave
import numpy as np
path, a, b, c, d = sys.argv[1], *map(int, sys.argv[2:])
with wave.open(path) as w:
    assert w.getframerate() == 228000 and w.getsampwidth() == 2
    x = np.frombuffer(w.readframes(w.getnframes()), dtype='<i2').astype(float) / 32767
g = 104 * 192  # samples a group
def rms(first, last):
    return np.sqrt(np.mean(x[first * g:last * g] ** 2))
ratio = rms(b + 4, c) / rms(a, b)
print('level ratio %.4f (3512/3000 = %.4f)' % (ratio, 3512 / 3000))
assert abs(ratio - 3512 / 3000) < 0.01, ratio
# Test01: the data bits 0, 1, 0, 1...: the signal repeats every 4 bits.
seg = x[(c + 4) * g:d * g]
period = 4 * 192
err = np.max(np.abs(seg[period:] - seg[:-period]))
print('Test01 repeat error %.5f of peak %.3f' % (err, np.max(np.abs(seg))))
assert err < 2e-4 and np.max(np.abs(seg)) > 0.5
half = np.max(np.abs(seg[period // 2:] - seg[:-period // 2]))
assert half > 0.1, half
PY
    # Test01 put no groups on the air; End test brought them back.
    sed -n "$((c + 5)),$((d))p" "$GROUPFILE" | grep -qv -- "---- ---- ---- ----" && e2e_fail "groups during Test01"
    tail -n 5 "$GROUPFILE" | grep -q "^C201 " || e2e_fail "no data after End test"
    ;;
schedule)
    # Slot 0 due all week: one text of 22 characters, three fields of 8,
    # each on the air for the coder's 40 groups (3.5 s).
    mkdir -p "$E2E_DIR/site"
    printf '0 0~GOOD MORNING LISTENERS\r\n' > "$E2E_DIR/site/abusedps.txt"
    E2E_CWD="$E2E_DIR/site" e2e_start /usr/bin/env RDS_COM1="$LINK" "$BUILD/psctl"
    for ((i = 0; i < 1000; i++)); do
        grep -q '^00 07 00 17 ' "$E2E_DIR/commands" 2>/dev/null && break
        sleep 0.01
    done
    grep -q '^00 07 00 17 ' "$E2E_DIR/commands" || e2e_fail "psctl sent no list: $(cat "$E2E_DIR/commands" 2>/dev/null)"
    mark=$(lines)
    wait_groups $((mark + 3 * 40 + 12))
    e2e_send M-x
    e2e_wait_exit 0 >/dev/null
    sim_stop
    "$GRRDS" "$HERE/grrds_decode.py" "$WAV" > "$E2E_DIR/grrds.txt" 2> "$E2E_DIR/grrds.err" ||
        e2e_fail "gr-rds: $(cat "$E2E_DIR/grrds.err")"
    expect_in "$E2E_DIR/grrds.txt" "1	GOOD MOR" "1	NING LIS" "1	TENERS  "
    "$BUILD/rdsrx" --log "$WAV" > "$E2E_DIR/rx.txt"
    # Our receiver shows the fields whole and in their order, from the
    # first one on (names before the list left aside).
    order=$(grep -E '^PS (GOOD MOR|NING LIS|TENERS  )$' "$E2E_DIR/rx.txt" | tr '\n' '|')
    case "$order" in
    "PS GOOD MOR|PS NING LIS|PS TENERS  |"*) ;;
    *) e2e_fail "PS order: $order; all: $(tr '\n' '|' < "$E2E_DIR/rx.txt")" ;;
    esac
    ;;
*)
    e2e_fail "unknown mode $MODE"
    ;;
esac
echo "on the air ($MODE): ok"
exit 0
