#!/bin/bash
# On the air, end to end: rdsctl in a real terminal sets the simulated coder
# through its windows, over a pty to q47sim, which shows its receiver view in
# a terminal of its own; the group stream and the signal are decoded by our
# receiver (the view, rdsrx) and by two decoders of Debian that nobody here
# wrote: libv4l2rds for the groups, gr-rds for the signal.
#
#   air_e2e.sh BUILD_DIR groups    rdsctl sets PTY Sport and TA, PI C201
#                                  and an AF list (87.6 MHz, 97.5 MHz, LF/MF
#                                  531 kHz) with the AF editor, the radiotext
#                                  "Grüße aus Köln ÄÖÜ é" (CP437 on the line,
#                                  the RDS table on the air, as typed in the
#                                  receiver view and rdsrx; the coder's note
#                                  that its clock is not set, and no clock
#                                  time on the air), HELLO as PS 1 (the only
#                                  name enabled), then presses "Amp 512",
#                                  Test01 and End test: the view shows HELLO
#                                  (the whole name in four groups in a row
#                                  soon after the coder took it), libv4l2rds and
#                                  rdsrx decode the group stream, Test01
#                                  stops the groups and End test brings them
#                                  back
#   air_e2e.sh BUILD_DIR signal    the same run, decoded from the signal
#                                  (gr-rds, rdsrx): "Amp 512" raises the
#                                  level from the coder's 2000 by 2512/2000,
#                                  Test01 sends its pattern, End test data
#   air_e2e.sh BUILD_DIR schedule  psctl against q47sim --variant q47vrt2:
#                                  the scheduled text scrolls through the PS
#                                  in the signal (float samples at 192 kHz
#                                  this time), gr-rds and rdsrx
#
# q47sim runs in the receiver's tmux session (air_receiver.sh) and is ended
# with Ctrl-C, or, with psctl in the pane, as a background process of this
# script ended by its PID. It keeps real time, so the script waits for
# groups to go out by counting the lines of the group stream (a group every
# 87.6 ms), and marks each of rdsctl's changes in the stream when the coder
# has acknowledged its frame (q47sim's --commands file). Exits 77 (skipped)
# when a decoder is missing: scripts/install-deps installs them.
set -u
BUILD=$(cd "${1:?usage: $0 BUILD_DIR MODE}" && pwd) || exit 1
MODE=${2:?usage: $0 BUILD_DIR groups|signal|schedule}
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../e2e/e2e.sh"
source "$HERE/../e2e/q47sim.sh"
source "$HERE/air_receiver.sh"
E2E_TIMEOUT=10
GRRDS=/usr/bin/python3

if [ "$MODE" = groups ] && [ ! -x "$BUILD/v4l2rdscheck" ]; then
    echo "libv4l2rds is missing (scripts/install-deps installs libv4l-dev)"; exit 77
fi
if [ "$MODE" != groups ] && ! "$GRRDS" -c 'import rds, gnuradio' 2>/dev/null; then
    echo "gr-rds is missing (scripts/install-deps installs it)"; exit 77
fi

LINK="$SIM_LINK"
GROUPFILE="$E2E_DIR/groups.txt"
WAV="$E2E_DIR/out.wav"
COMMANDS="$E2E_DIR/commands"

# The radiotext as typed, as the PC sends it (CP437) and as it is on the air
# (the RDS table).
RT_TYPED="Grüße aus Köln ÄÖÜ é"
RT_CP437="47 72 81 E1 65 20 61 75 73 20 4B 94 6C 6E 20 8E 99 9A 20 82"
RT_RDS=$'Gr\x99\x8De aus K\x97ln \xD1\xD7\xD9 \x82'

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

# wait_command PAYLOAD: until the coder has acknowledged a frame with it.
wait_command() {
    local i
    for ((i = 0; i < E2E_TIMEOUT * 100; i++)); do
        grep -qxF -- "$1" "$COMMANDS" 2>/dev/null && return 0
        sleep 0.01
    done
    e2e_fail "the coder never took \"$1\"; it took: $(tr '\n' '|' < "$COMMANDS" 2>/dev/null)"
}

# expect_in FILE TEXT...: every TEXT is a whole line of FILE.
expect_in() {
    local file=$1; shift
    local t
    for t in "$@"; do
        grep -qxF -- "$t" "$file" || e2e_fail "\"$t\" not in $file:
$(cat "$file")"
    done
}

trap 'sim_stop; e2e_cleanup' EXIT

# on_air_with_rdsctl: the run both the groups and the signal mode decode.
# Sets a b2 c c2 d d2: the stream's length before and after the coder took
# "Amp 512" (b, b2), Test01 (c, c2) and End test (d, d2); a: once the new
# data is on the air.
on_air_with_rdsctl() {
    rx_start "$BUILD/q47sim" --link "$LINK" --groups "$GROUPFILE" --mpx "$WAV" --receiver --commands "$COMMANDS"
    rx_wait_for "receiver" $((E2E_TIMEOUT * 1000))
    local i
    for ((i = 0; i < 500; i++)); do [ -L "$LINK" ] && break; sleep 0.01; done
    [ -L "$LINK" ] || rx_fail "q47sim made no link"
    wait_groups 10

    e2e_start /usr/bin/env RDS_COM1="$LINK" "$BUILD/rdsctl"
    e2e_wait_for "Alt-X Exit"
    # The RDS status window in front, filled with the coder's state.
    e2e_wait_line 3 "Programme type Pop"
    e2e_wait_line 16 "Traffic Announcement Off"
    e2e_click 5 8    # "Sport"
    e2e_wait_line 3 "Programme type Sport"
    e2e_send M-t     # "Traffic Announcement"
    e2e_wait_line 16 "Traffic Announcement On"

    # RDS settings: PI C201 and the AF list 87.6 MHz, 97.5 MHz and, after
    # LF/MF, 531 kHz, typed with the AF editor (a code, Enter inserts it; the
    # plain letter l offers LF/MF). Send takes the other three settings as
    # the coder reported them (LTD 0, TP off, d0 on), so they stay.
    e2e_send M-r t
    e2e_wait_for "Alternative Frequencies"
    e2e_wait_line 4 "d3a1"
    e2e_wait_gone "******"
    e2e_send M-i
    e2e_send_text "C201"
    e2e_send M-f
    e2e_wait_for "Alternate Frequency"
    e2e_send_text "1"
    e2e_send Enter
    e2e_send_text "100"
    e2e_send Enter
    e2e_send l Enter
    e2e_send_text "16"
    e2e_send Enter
    e2e_send M-s
    wait_command "00 01 00 04 01 64 FA 10"
    local five="00 03 C2 01
00 04 00 00
00 10
00 A1
00 01 00 04 01 64 FA 10"
    [ "$(tail -n 5 "$COMMANDS")" = "$five" ] || e2e_fail "Send carried: $(tail -n 5 "$COMMANDS" | tr '\n' '|')"
    # The editor steps aside (Esc) for the coder's report: PI and list.
    e2e_send Escape
    e2e_wait_gone "Alternate Frequency"
    e2e_wait_line 4 "PI code  c201   c201"
    e2e_wait_line 11 "║           1     │"
    e2e_wait_line 13 "║           LF/MF │"
    e2e_wait_line 14 "║           16    │"

    # Radio text A, the flag on A as the coder has it; Enter presses Send.
    # Typed with umlauts: the PC sends them in CP437, the coder puts them on
    # the air in the RDS table, and the receiver view reads them back.
    e2e_send M-r e
    e2e_wait_for "TextA/TextB Flag"
    e2e_wait_line 15 "(•) A  ( ) B  A"
    e2e_send M-a C-y
    e2e_send_text "$RT_TYPED"
    e2e_send Enter
    e2e_wait_line 9 "       $RT_TYPED"
    for ((i = 0; i < E2E_TIMEOUT * 100; i++)); do
        grep -q "^00 1[68] $RT_CP437 20" "$COMMANDS" && break
        sleep 0.01
    done
    grep -q "^00 1[68] $RT_CP437 20" "$COMMANDS" || e2e_fail "the radiotext not in CP437 on the line: $(cat "$COMMANDS")"
    rx_wait_for "RT    [$RT_TYPED]" $((E2E_TIMEOUT * 1000))
    # The PC never set the coder's clock: no clock time on the air.
    rx_wait_for "Coder clock not set, no clock time on the air" 1000

    # PS names: HELLO in place of the first name, whose box is on; the
    # second name's box cleared, so that HELLO is the only name on the air.
    e2e_send M-r p
    e2e_wait_for "RDS Groups/ PS change"
    e2e_wait_line 7 "RDS        [X]    RDS"
    e2e_send Tab
    e2e_send_text "HELLO"
    e2e_wait_line 6 "HELLO      [X]    Q47 SIM"
    e2e_click 62 7
    e2e_wait_line 7 "RDS        [ ]    RDS"
    local sent before taken first
    sent=$(date +%s%N)
    before=$(lines)
    e2e_send M-s     # "~S~end": the groups per PS change, then the names
    wait_command "00 00 00 0B 00 01 48 45 4C 4C 4F 20 20 20"
    taken=$(lines)
    rx_wait_for "PS    [HELLO   ]" $((E2E_TIMEOUT * 1000)) "$sent"
    echo "the receiver view showed HELLO $RX_WAITED_MS ms after Send"
    e2e_wait_line 6 "HELLO      [X]    HELLO"
    # In the stream's own time, whatever the machine's load: after the group
    # under way when the coder took the name, the rest of the name on the
    # air if its four segments have not all gone yet (three at most), and a
    # 2A if a burst held it back, comes a 0A with the name's first segment,
    # and four 0A in a row carry it whole.
    wait_groups $((taken + 10))
    first=$(awk -v from="$before" 'NR > from && /^C201 0[0-7].[048C] .... 4845$/ { print NR; exit }' "$GROUPFILE")
    [ -n "$first" ] && [ "$first" -le $((taken + 5)) ] ||
        e2e_fail "HELLO's first segment at line ${first:-none}, the coder took it at line $taken"
    sed -n "${first},$((first + 4))p" "$GROUPFILE" | grep -v "^C201 4[0-7]" | head -4 > "$E2E_DIR/burst.txt"
    [ "$(grep -c "^C201 0[0-7]" "$E2E_DIR/burst.txt")" -eq 4 ] || e2e_fail "not four 0A: $(cat "$E2E_DIR/burst.txt")"
    # Taken twice (our receiver shows a name once it came in whole twice),
    # the four groups show the name: they hold it whole and in order.
    cat "$E2E_DIR/burst.txt" "$E2E_DIR/burst.txt" | "$BUILD/rdsrx" --log - > "$E2E_DIR/first.txt"
    expect_in "$E2E_DIR/first.txt" "PS HELLO   "
    a=$(lines)
    wait_groups $((a + 90))

    # Hardware: "Amp 512" from the coder's amplitude, Test01, End test.
    e2e_send M-r h
    e2e_wait_for "PC time => coder"
    e2e_wait_line 10 "Amplitude  2000   2000"
    e2e_wait_line 20 "DSP OK"
    b=$(lines)
    e2e_click 41 15  # "Amp 512"
    wait_command "00 00 00 04 09 D0"
    b2=$(lines)
    e2e_wait_line 10 "Amplitude  2512   2512"
    wait_groups $((b2 + 25))
    c=$(lines)
    e2e_click 45 13  # "Test01"
    wait_command "00 00 00 09"
    c2=$(lines)
    e2e_wait_line 20 "Test mode!"
    wait_groups $((c2 + 25))
    d=$(lines)
    e2e_send M-e     # "~E~nd test"
    wait_command "00 00 00 0A"
    d2=$(lines)
    e2e_wait_line 20 "DSP OK"
    wait_groups $((d2 + 25))

    e2e_send M-x
    e2e_wait_exit 0 >/dev/null
    rx_send C-c
    rx_wait_exit 0

    # Test01 put no groups on the air; End test brought them back. No clock
    # time went out, the clock being never set.
    grep -q "^.... 4[0-7].. " "$GROUPFILE" && e2e_fail "a clock time on the air: $(grep "^.... 4[0-7]" "$GROUPFILE")"
    sed -n "$((c2 + 5)),$((d))p" "$GROUPFILE" | grep -qv -- "---- ---- ---- ----" && e2e_fail "groups during Test01"
    tail -n 5 "$GROUPFILE" | grep -q "^C201 " || e2e_fail "no data after End test"
}

case "$MODE" in
groups)
    on_air_with_rdsctl
    "$BUILD/v4l2rdscheck" "$GROUPFILE" > "$E2E_DIR/v4l2.txt"
    expect_in "$E2E_DIR/v4l2.txt" "PI C201" "PS HELLO   " "PTY 4" "TA 1" "TP 0" "MS 1"
    # libv4l2rds misreads LF/MF frequencies: the VHF ones are checked there,
    # all three with our receiver.
    grep -q "^AF 87600000 97500000" "$E2E_DIR/v4l2.txt" || e2e_fail "AF: $(cat "$E2E_DIR/v4l2.txt")"
    LC_ALL=C grep -qF "RT $RT_RDS" "$E2E_DIR/v4l2.txt" || e2e_fail "RT: $(od -c "$E2E_DIR/v4l2.txt")"
    "$BUILD/rdsrx" --log "$GROUPFILE" > "$E2E_DIR/rx.txt"
    expect_in "$E2E_DIR/rx.txt" "PI C201" "PS HELLO   " "PTY 4 Sport" "TA on" "RT $RT_TYPED" \
        "AF 87.6 MHz, 97.5 MHz, 531 kHz"
    ;;
signal)
    on_air_with_rdsctl
    "$GRRDS" "$HERE/grrds_decode.py" "$WAV" > "$E2E_DIR/grrds.txt" 2> "$E2E_DIR/grrds.err" ||
        e2e_fail "gr-rds: $(cat "$E2E_DIR/grrds.err")"
    # gr-rds passes half-filled names on; the whole one must be among them.
    expect_in "$E2E_DIR/grrds.txt" "0	C201" "1	HELLO   " "2	Sport"
    grep -q "^3	.1" "$E2E_DIR/grrds.txt" || e2e_fail "gr-rds: no TA on: $(sort -u "$E2E_DIR/grrds.txt")"
    # gr-rds reads the bytes on the air as ISO 8859-2: back to the bytes,
    # which must be the RDS table's.
    iconv -f UTF-8 -t ISO-8859-2 "$E2E_DIR/grrds.txt" > "$E2E_DIR/grrds.bytes" || e2e_fail "gr-rds: not ISO 8859-2"
    LC_ALL=C grep -qF "4	$RT_RDS" "$E2E_DIR/grrds.bytes" || e2e_fail "gr-rds: RT: $(sort -u "$E2E_DIR/grrds.txt")"
    "$BUILD/rdsrx" --log "$WAV" > "$E2E_DIR/rx.txt"
    expect_in "$E2E_DIR/rx.txt" "PI C201" "PS HELLO   " "PTY 4 Sport" "TA on" "RT $RT_TYPED"
    # The level and the test pattern, from the file: 192 samples a bit at
    # 228 kHz. Each change is looked at from 4 groups after the coder took it.
    "$GRRDS" - "$WAV" "$a" "$b" "$b2" "$c" "$c2" "$d" <<'PY' || e2e_fail "signal check failed"
import sys, wave
import numpy as np
path, a, b, b2, c, c2, d = sys.argv[1], *map(int, sys.argv[2:])
with wave.open(path) as w:
    assert w.getframerate() == 228000 and w.getsampwidth() == 2
    x = np.frombuffer(w.readframes(w.getnframes()), dtype='<i2').astype(float) / 32767
g = 104 * 192  # samples a group
def rms(first, last):
    return np.sqrt(np.mean(x[first * g:last * g] ** 2))
ratio = rms(b2 + 4, c) / rms(a, b)
print('level ratio %.4f (2512/2000 = %.4f)' % (ratio, 2512 / 2000))
assert abs(ratio - 2512 / 2000) < 0.01, ratio
# Test01: the data bits 0, 1, 0, 1...: the signal repeats every 4 bits.
seg = x[(c2 + 4) * g:d * g]
period = 4 * 192
err = np.max(np.abs(seg[period:] - seg[:-period]))
print('Test01 repeat error %.5f of peak %.3f' % (err, np.max(np.abs(seg))))
assert err < 2e-4 and np.max(np.abs(seg)) > 0.5
half = np.max(np.abs(seg[period // 2:] - seg[:-period // 2]))
assert half > 0.1, half
PY
    ;;
schedule)
    # Slot 0 due all week: one text of 22 characters, three fields of 8,
    # each on the air for the coder's 40 groups (3.5 s).
    # The schedule's signal in the other format and rate, for both decoders.
    "$BUILD/q47sim" --link "$LINK" --variant q47vrt2 --groups "$GROUPFILE" --mpx "$WAV" \
        --mpx-format wavfloat --mpx-rate 192000 --commands "$COMMANDS" \
        >"$E2E_DIR/sim.out" 2>"$E2E_DIR/sim.err" &
    SIM_PID=$!
    for ((i = 0; i < 500; i++)); do [ -L "$LINK" ] && break; sleep 0.01; done
    [ -L "$LINK" ] || e2e_fail "q47sim made no link"
    mkdir -p "$E2E_DIR/site"
    printf '0 0~GOOD MORNING LISTENERS\r\n' > "$E2E_DIR/site/abusedps.txt"
    E2E_CWD="$E2E_DIR/site" e2e_start /usr/bin/env RDS_COM1="$LINK" "$BUILD/psctl"
    for ((i = 0; i < 1000; i++)); do
        grep -q '^00 07 00 17 ' "$COMMANDS" 2>/dev/null && break
        sleep 0.01
    done
    grep -q '^00 07 00 17 ' "$COMMANDS" || e2e_fail "psctl sent no list: $(cat "$COMMANDS" 2>/dev/null)"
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
