#!/bin/bash
# rdsctl's RDS settings window against q47sim over a pty: the coder's PI,
# LTD, TP, decoder bits and (empty) AF list appear in the read-outs; a PI and
# an AF list typed with the AF editor, by keyboard and again by mouse, reach
# the coder on "~S~end" as exactly the five command frames PI, LTD, TP, DI,
# AF list, in this order (q47sim's --commands file); the coder's list then
# shows the new codes in all four display modes. The program ends with the
# editor in the dialog.
# Usage: rdsctl_aflist_test.sh BUILD_DIR
set -u
BUILD=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd) || exit 1
source "$(dirname "$0")/e2e.sh"
source "$(dirname "$0")/q47sim.sh"
E2E_TIMEOUT=10
export LC_ALL=C.UTF-8  # ${line:x:n} counts characters of the screen's UTF-8
trap 'sim_stop; e2e_cleanup' EXIT

COMMANDS="$E2E_DIR/commands"
sim_start "$E2E_DIR/stats" --commands "$COMMANDS"

# cell ROW COL LEN: what the screen shows there (0-based).
cell() {
    local line
    line=$(e2e_line "$1")
    echo "${line:$2:$3}"
}
# expect_cell ROW COL LEN TEXT: it shows TEXT, blank-padded to LEN.
expect_cell() {
    local want got
    printf -v want '%-*s' "$3" "$4"
    got=$(cell "$1" "$2" "$3")
    [ "$got" = "$want" ] || e2e_fail "row $1 column $2: \"$got\", expected \"$want\""
}
# wait_cell ROW COL LEN TEXT
wait_cell() {
    local want i
    printf -v want '%-*s' "$3" "$4"
    for ((i = 0; i < E2E_TIMEOUT * 50; i++)); do
        [ "$(cell "$1" "$2" "$3")" = "$want" ] && return 0
        sleep 0.02
    done
    e2e_fail "row $1 column $2 never showed \"$4\""
}

# The payloads the coder took, one line each.
command_frames() {
    cat "$COMMANDS" 2>/dev/null
}

e2e_start /usr/bin/env RDS_COM1="$SIM_LINK" "$BUILD/rdsctl"
e2e_wait_for "Alt-X Exit"

# The settings window in front (RDS data, Settings). The dialog's cell (x, y)
# is the screen's (x + 1, y + 3).
e2e_send M-r t
e2e_wait_for "Alternative Frequencies"
wait_cell 8 66 6 "0"               # local time difference, reported after the others
expect_cell 4 52 4 "d3a1"          # PI
expect_cell 5 29 3 "On "           # Stereo (d0)
expect_cell 6 29 3 "Off"
expect_cell 6 59 3 "Off"           # TP
expect_cell 11 13 6 ""             # the coder's AF list: empty
[ -z "$(command_frames)" ] || e2e_fail "commands before Send: $(command_frames)"

# A PI code, then AF codes by keyboard: 1, 100, a filler (the plain letter f).
e2e_send M-i
e2e_send_text "1234"
e2e_send M-f
e2e_wait_for "Alternate Frequency"
e2e_send_text "1"
e2e_send Enter
e2e_send_text "100"
e2e_send Enter
e2e_send f Enter
wait_cell 19 13 6 "Filler"
# And by mouse: "LF/MF", "Insert"; 16 typed, "Insert".
e2e_click 38 9
e2e_wait_for " LF/MF"
e2e_click 18 5
wait_cell 20 13 6 "LF/MF"
e2e_send_text "16"
e2e_click 18 5
wait_cell 17 21 6 "16"

e2e_send M-s
wait_stat commands 5
want="00 03 12 34
00 04 00 00
00 10
00 A1
00 01 00 05 01 64 CD FA 10"
got=$(command_frames)
[ "$got" = "$want" ] || e2e_fail "the line carried:
$got
expected:
$want"

# The coder reports its new list; the editor steps aside (Esc) to show it.
e2e_send Escape
e2e_wait_gone "Alternate Frequency"
wait_cell 4 52 4 "1234"
wait_cell 11 13 6 "1"
expect_cell 12 13 6 "100"
expect_cell 13 13 6 "Filler"
expect_cell 14 13 6 "LF/MF"
expect_cell 11 21 6 "16"

# The four display modes (the mode buttons at rows 17..20), in both lists.
check_mode() {
    e2e_click 4 "$1"
    wait_cell 11 13 6 "$2"
    expect_cell 12 13 6 "$3"
    expect_cell 13 13 6 "$4"
    expect_cell 14 13 6 "$5"
    expect_cell 11 21 6 "$6"
    expect_cell 17 13 6 "$2"
    expect_cell 17 21 6 "$6"
}
check_mode 18 "87.6M" "97.5M" "Filler" "LF/MF" "531k"
check_mode 19 "1" "100" "205" "250" "16"
check_mode 20 "0x1" "0x64" "0xcd" "0xfa" "0x10"
check_mode 17 "1" "100" "Filler" "LF/MF" "16"

[ "$(command_frames | wc -l)" -eq 5 ] || e2e_fail "more commands went out: $(command_frames)"
# The program ends with the AF list selected: its editor is in the dialog.
e2e_send M-f
e2e_wait_for "Alternate Frequency"
e2e_send M-x
e2e_wait_exit 0 >/dev/null
echo "PASS"
