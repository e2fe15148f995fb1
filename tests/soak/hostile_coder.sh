#!/bin/bash
# The hostile-coder soak: rdsctl or psctl in a real terminal against a
# q47sim that strikes with every fault it knows, at random, while the
# operator's keys, mouse clicks and drags and terminal resizes rain on the
# program. It runs in rounds until its time is up:
#
#   faults on   q47sim --fault all:RATE for ON seconds, the user interface
#               hammered meanwhile; at a random moment psctl gets an
#               edited slot 0 (a new list to send), rdsctl a new
#               radiotext A, typed and sent;
#   faults off  (SIGUSR2 to q47sim) and the interface quiet: the link must
#               be back within one cycle (the first poll q47sim answers
#               after the switch completes its cycle: its --stats
#               recovery-polls-last is 0 or 1) and the window must read
#               "*** Communication OK ***"; the round's list or radiotext
#               must have reached the coder, and a second one made now
#               must go out exactly once; no error may come while nothing
#               is injected.
#
# Throughout: every error that the Communication status window counts is
# one q47sim caused (each exchange a fault struck shows as one error; a few
# more are allowed for a fault's echo, such as garbage still on its way when
# the next poll goes out), the error texts are those a pty can cause, the
# window's cycle count follows the coder's poll count, and the program's
# memory does not grow after the second round. At the end Alt-X must end the
# program with status 0, and no sanitizer may have said a word (the program
# and q47sim run with ASAN_OPTIONS and UBSAN_OPTIONS that log to files, and
# LeakSanitizer looks at exit).
#
# Usage: hostile_coder.sh BUILD_DIR rdsctl|psctl [SECONDS] [RESULTS_FILE]
#   SOAK_ON, SOAK_RATE, SOAK_SEED tune the rounds (defaults 12 s, 0.04, $$).
# The last line of RESULTS_FILE (appended) holds the run's figures.
set -u
BUILD=$(cd "${1:?usage: $0 BUILD_DIR rdsctl|psctl [SECONDS] [RESULTS_FILE]}" && pwd) || exit 1
PROGRAM=${2:?usage: $0 BUILD_DIR rdsctl|psctl [SECONDS] [RESULTS_FILE]}
SECONDS_TOTAL=${3:-100}
RESULTS=${4:-}
source "$(dirname "$0")/../e2e/e2e.sh"
source "$(dirname "$0")/../e2e/q47sim.sh"
E2E_TIMEOUT=15

ON=${SOAK_ON:-12}
RATE=${SOAK_RATE:-0.04}
SEED=${SOAK_SEED:-$$}
RANDOM=$SEED
LINK=$SIM_LINK
STATS="$E2E_DIR/stats"
COMMANDS="$E2E_DIR/commands"
SITE="$E2E_DIR/site"
OK="*** Communication OK ***"
mkdir -p "$SITE"
case $PROGRAM in
    rdsctl) variant=q47 ready="Alt-X Exit" ;;
    psctl) variant=q47vrt2 ready="Abused PS" ;;
    *) echo "unknown program $PROGRAM" >&2; exit 2 ;;
esac

trap 'sim_stop; e2e_cleanup' EXIT

# A small quarantine: the sanitizer's own memory then settles within the
# first rounds and the growth check sees the program's.
sanitizer_env=(ASAN_OPTIONS="log_path=$E2E_DIR/asan:detect_leaks=1:quarantine_size_mb=4"
               UBSAN_OPTIONS="log_path=$E2E_DIR/ubsan:print_stacktrace=1")

now_ms() {
    local t=$EPOCHREALTIME
    echo $((10#${t/./} / 1000))
}

program_pid() {
    pgrep -n -P "$(e2e_pane '#{pane_pid}')"
}
# memory KEY: VmRSS or VmHWM of the program, in kB.
memory() {
    sed -n "s/^$1:[[:space:]]*\([0-9]*\) kB/\1/p" "/proc/$PID/status" 2>/dev/null
}

# The Communication status window brought to the front and, since the
# hands may have pushed it over an edge, moved to the top left corner
# (Home and PgUp in the keyboard move), so that its lines read whole.
show_comm() {
    e2e_send Escape Escape Escape
    sleep 0.1
    e2e_send M-r
    sleep 0.15
    e2e_send c
    sleep 0.2
    e2e_send C-F5 Home PgUp Enter
    sleep 0.2
}
counter() {  # counter req|OK|errors: the counters line's figure
    local label=$1
    [ "$label" = OK ] && label="items OK"
    e2e_screen | sed -n "s/.*$label:\([0-9]*\).*/\1/p" | head -n 1
}
current_status() {
    e2e_screen 2>/dev/null | grep -F "Current status"
}
# The last error's text: the 29 columns of its view, which starts 17
# columns after its label (cut short where the terminal clips the window).
last_error() {
    local LC_ALL=C.UTF-8 line prefix text
    line=$(e2e_screen 2>/dev/null | grep -F "Last error" | head -n 1)
    [ -n "$line" ] || return 0
    prefix=${line%%Last error*}
    text=${line:$((${#prefix} + 17)):29}
    text=${text%"${text##*[! ]}"}
    echo "$text"
}
# allowed_error TEXT: TEXT is one of the errors a pty can cause, or the
# start of one (a small terminal clips the window at its edge).
allowed_error() {
    local t
    [ -z "$1" ] && return 0
    for t in "No response" "Illegal RC" "Format error"; do
        [ "${t:0:${#1}}" = "$1" ] && return 0
    done
    return 1
}
# check_last_error WHEN: the last error is one a pty can cause. A capture
# may catch the terminal between two writes of one redraw, so a strange
# text is read once more before it counts; a view that another window
# covers is not read (a stale cell shows in check_screen_whole).
check_last_error() {
    local err
    err=$(last_error)
    # Another window over the view: nothing to read now.
    [[ $err =~ ^[A-Za-z\ ]*$ ]] || return 0
    allowed_error "$err" && return 0
    sleep 0.2
    err=$(last_error)
    allowed_error "$err" || e2e_fail "$1: the last error reads \"$err\""
}
# check_screen_whole WHEN: what the terminal shows is what the program
# drew: a repaint of every cell, forced by a SIGWINCH at the same size
# (curses reports it as a resize), changes nothing but numbers and the
# blanks after them (the counters move with every cycle; psctl's clock is
# on the top line): a stale cell ("I11egal" for "Illegal") would show. A
# real resize there and back would not do: it may move a window or scroll
# a list for good. The one text that changes by itself, rdsctl's
# "Current:" PS name (the coder moves on through its names), is put out of
# sight first: the PS Names window goes to the top left corner, under the
# Communication status window.
check_screen_whole() {
    local before after
    e2e_send Escape Escape Escape
    sleep 0.1
    e2e_send M-r
    sleep 0.15
    e2e_send p
    sleep 0.2
    e2e_send C-F5 Home PgUp Enter
    sleep 0.2
    show_comm
    before=$(e2e_screen | sed 1d | sed -E 's/[0-9]+/#/g; s/ +/ /g')
    kill -WINCH "$PID"
    sleep 0.6
    after=$(e2e_screen | sed 1d | sed -E 's/[0-9]+/#/g; s/ +/ /g')
    [ "$before" = "$after" ] || {
        diff <(echo "$before") <(echo "$after") >&2
        e2e_fail "$1: the terminal showed something else than the program had drawn"
    }
}

# ---- the operator's hands ----

# One random thing a user might do; nothing that quits, suspends, types text
# or presses a button by keyboard.
# The mouse never goes to the menu bar or the status line ("Alt-X Exit"),
# and never while a menu may be open (Esc first).
keys=(Up Down Left Right PgUp PgDn Home End Tab BTab F6 F10 Escape C-PgUp C-PgDn)
# The program takes a resize a moment after the terminal: until it has,
# its status line may still sit on a row that is no longer the last one,
# and a click there is a click on "Alt-X Exit". So the mouse keeps off
# the rows beyond the smaller of the two sizes, and each resize gets a
# moment of its own.
WIDTH=80 HEIGHT=25 LOWEST=25
resize() {
    LOWEST=$(($2 < HEIGHT ? $2 : HEIGHT))
    WIDTH=$1 HEIGHT=$2
    e2e_tmux resize-window -t e2e -x "$WIDTH" -y "$HEIGHT"
    sleep 0.2
}
# What the hands did, the latest last, for a failure's report.
HANDS_LOG="$E2E_DIR/hands"
hands() {
    # The pane's own size: a resize may not have been taken yet.
    read -r WIDTH HEIGHT <<<"$(e2e_pane '#{pane_width} #{pane_height}')"
    [ "$HEIGHT" -ge "$LOWEST" ] || LOWEST=$HEIGHT
    local x=$((RANDOM % WIDTH)) y=$((1 + RANDOM % (LOWEST - 3))) key button
    case $((RANDOM % 10)) in
        0 | 1 | 2 | 3) key=${keys[RANDOM % ${#keys[@]}]}
                       echo "key $key" >>"$HANDS_LOG"
                       e2e_send "$key" ;;
        4 | 5) button=$((RANDOM % 2 * 2))
               echo "Esc Esc, click $x $y button $button, Esc (pane ${WIDTH}x$HEIGHT)" >>"$HANDS_LOG"
               e2e_send Escape Escape
               e2e_click "$x" "$y" "$button"
               e2e_send Escape ;;
        6) echo -n "Esc Esc, press $x $y" >>"$HANDS_LOG"
           e2e_send Escape Escape
           e2e_mouse_press "$x" "$y"
           x=$((x + RANDOM % 11 - 5)) y=$((y + RANDOM % 3 - 1))
           [ $x -ge 0 ] || x=0
           [ $y -ge 1 ] || y=1
           echo ", drag and release at $x $y, Esc (pane ${WIDTH}x$HEIGHT)" >>"$HANDS_LOG"
           e2e_mouse_drag "$x" "$y"
           e2e_mouse_release "$x" "$y"
           e2e_send Escape ;;
        7) echo "C-F5 Left Up Right Esc" >>"$HANDS_LOG"
           e2e_send C-F5 Left Up Right Escape ;;
        8) x=$((50 + RANDOM % 71)) y=$((15 + RANDOM % 26))
           echo "resize $x $y" >>"$HANDS_LOG"
           resize $x $y ;;
        9) echo "resize 80 25" >>"$HANDS_LOG"
           resize 80 25 ;;
    esac
}

# ---- rdsctl's requests: radiotext A, typed and sent ----

# hex_of TEXT: TEXT's bytes as the coder logs them ("53 4F").
hex_of() {
    local i hex out=""
    for ((i = 0; i < ${#1}; i++)); do
        printf -v hex '%02X' "'${1:i:1}"
        out+="${out:+ }$hex"
    done
    echo "$out"
}
# Every radiotext A frame the coder took (items 22 and 24, 32 and 64
# characters).
texts_a() {
    grep -E '^00 1[68] ' "$COMMANDS" 2>/dev/null
}
RTEXT=""
# send_text TEXT: TEXT typed into radiotext A (its label's hot key finds
# the line wherever the hands left the window) and sent with Enter.
send_text() {
    e2e_send Escape Escape Escape
    resize 80 25
    sleep 0.3
    e2e_send M-r
    sleep 0.15
    e2e_send e
    sleep 0.3
    e2e_send M-a C-y
    e2e_send_text "$1"
    e2e_send Enter
    sleep 0.2
    RTEXT=$1
}

# ---- psctl's requests: slot 0's text, edited in the editor ----

lists() {
    grep '^00 07 ' "$COMMANDS" 2>/dev/null
}
SLOT0=SOAK0
# column_of LINE TEXT: the column (0-based, in characters) where TEXT starts.
column_of() {
    local LC_ALL=C.UTF-8 prefix=${1%%"$2"*}
    echo "${#prefix}"
}
# edit_slot0 TEXT: open slot 0 (found on the screen) and store TEXT. The
# hands may have pushed the schedule window anywhere: if its slot 0 is out
# of sight, the window is moved to the desktop's top left corner.
edit_slot0() {
    local text=$1 attempt row col line
    for ((attempt = 0; attempt < 6; attempt++)); do
        e2e_send Escape Escape Escape
        resize 80 25
        sleep 0.3
        e2e_send M-r
        sleep 0.15
        e2e_send p
        sleep 0.3
        row=$(e2e_screen | grep -n -F "│ $SLOT0 " | head -n 1 | cut -d: -f1)
        if [ -z "$row" ]; then
            # Moving with the keyboard: Home and PgUp go to the left and top edges.
            e2e_send C-F5 Home PgUp Enter
            sleep 0.3
            row=$(e2e_screen | grep -n -F "│ $SLOT0 " | head -n 1 | cut -d: -f1)
        fi
        if [ -n "$row" ]; then
            line=$(e2e_screen | sed -n "${row}p")
            col=$(column_of "$line" "│ $SLOT0 ")
            e2e_click $((col + 2)) $((row - 1))
            # The click opens the editor; Enter on the line it selected does too.
            e2e_screen_wait "Scrollable PS editing" 1 || e2e_send Enter
            if e2e_screen_wait "Scrollable PS editing" 3; then
                e2e_send_text "$text"
                e2e_send Enter
                e2e_wait_gone "Scrollable PS editing"
                SLOT0=$text
                return 0
            fi
        fi
    done
    e2e_fail "slot 0 ($SLOT0) could not be opened in the editor"
}
# e2e_screen_wait TEXT SECONDS: like e2e_wait_for, but says no instead of failing.
e2e_screen_wait() {
    local i
    for ((i = 0; i < $2 * 50; i++)); do
        e2e_screen 2>/dev/null | grep -qF -- "$1" && return 0
        sleep 0.02
    done
    return 1
}

# The request each round makes: psctl's list of slot 0, rdsctl's radiotext
# A. frames lists what the coder took of that kind, frame_of TEXT gives
# what shows TEXT's in it, and MATCH how that is looked for.
if [ "$PROGRAM" = psctl ]; then
    request() { edit_slot0 "$1"; REQUEST=$SLOT0; }
    frames() { lists; }
    frame_of() { list_payload "$1"; }
    MATCH=(-x -F) NOUN=list
else
    request() { send_text "$1"; REQUEST=$RTEXT; }
    frames() { texts_a; }
    frame_of() { hex_of "$1"; }
    MATCH=(-F) NOUN="radiotext A"
fi
REQUEST=""

# ---- the run ----

sim_start "$STATS" --variant $variant --commands "$COMMANDS" --fault all:"$RATE" --seed "$SEED"
# The faults wait until the program is up.
kill -USR2 "$SIM_PID"
printf '0 0~%s\r\n' "$SLOT0" > "$SITE/abusedps.txt"

E2E_CWD="$SITE" e2e_start /usr/bin/env "${sanitizer_env[@]}" RDS_COM1="$LINK" "$BUILD/$PROGRAM"
e2e_wait_for "$ready"
wait_stat polls-link-state-1 5
PID=$(program_pid)
[ -n "$PID" ] || e2e_fail "no $PROGRAM process"

started=$(now_ms)
deadline=$((started + SECONDS_TOTAL * 1000))
rounds=0 rss_first="" recovery_max=0 lists_checked=0
while [ "$(now_ms)" -lt "$deadline" ]; do
    rounds=$((rounds + 1))

    # Faults on, hands on the keyboard and mouse.
    kill -USR2 "$SIM_PID"
    wait_stat faults-on 1
    on_until=$(($(now_ms) + ON * 1000))
    edit_at=$(($(now_ms) + RANDOM % (ON * 1000)))
    edited=0
    while [ "$(now_ms)" -lt "$on_until" ]; do
        hands
        if [ $edited = 0 ] && [ "$(now_ms)" -ge "$edit_at" ]; then
            request "SOAK${rounds}A"
            edited=1
        fi
        check_last_error "round $rounds"
        if [ -s "$E2E_STATUS_FILE" ]; then
            echo "the hands' last moves:" >&2
            tail -n 12 "$HANDS_LOG" >&2
            e2e_fail "$PROGRAM ended: $(cat "$E2E_STATUS_FILE")"
        fi
        sleep 0.0$((RANDOM % 10))
    done
    if [ $edited = 0 ]; then
        request "SOAK${rounds}A"
    fi

    # Faults off: back within one cycle.
    kill -USR2 "$SIM_PID"
    wait_stat fault-stops $((rounds + 1))
    wait_stat recoveries $((rounds + 1)) 10
    polls=$(stat recovery-polls-last)
    ms=$(stat recovery-ms-last)
    [ "$polls" -le 1 ] || e2e_fail "round $rounds: the link took $polls clean polls to recover ($ms ms)"
    [ "$ms" -gt "$recovery_max" ] && recovery_max=$ms
    resize 80 25
    show_comm
    e2e_screen_wait "$OK" 3 || e2e_fail "round $rounds: no \"$OK\" after the faults stopped"
    check_last_error "round $rounds"
    check_screen_whole "round $rounds"

    # The round's request reached the coder (during the faults perhaps more
    # than once: an acknowledgement that a fault spoilt makes the PC send
    # again), and the coder's last one is it; with no fault a new one goes
    # out exactly once.
    want=$(frame_of "$REQUEST")
    for ((i = 0; i < 500; i++)); do
        frames | tail -n 1 | grep -q "${MATCH[@]}" -- "$want" && break
        sleep 0.02
    done
    frames | tail -n 1 | grep -q "${MATCH[@]}" -- "$want" ||
        e2e_fail "round $rounds: the coder's last $NOUN is \"$(frames | tail -n 1)\", not $REQUEST's"
    before=$(frames | wc -l)
    request "SOAK${rounds}B"
    want=$(frame_of "$REQUEST")
    for ((i = 0; i < 500; i++)); do
        [ "$(frames | grep -c "${MATCH[@]}" -- "$want")" -ge 1 ] && break
        sleep 0.02
    done
    sleep 1.5
    [ "$(frames | grep -c "${MATCH[@]}" -- "$want")" -eq 1 ] ||
        e2e_fail "round $rounds: $REQUEST's $NOUN went out $(frames | grep -c "${MATCH[@]}" -- "$want") times with no fault"
    [ "$(frames | wc -l)" -eq $((before + 1)) ] ||
        e2e_fail "round $rounds: $(($(frames | wc -l) - before)) frames of $NOUN went out for one request"
    lists_checked=$((lists_checked + 2))
    show_comm

    # Quiet: no error while nothing is injected; the counters agree.
    errors=$(counter errors)
    sleep 1
    [ "$(counter errors)" = "$errors" ] ||
        e2e_fail "round $rounds: errors went from $errors to $(counter errors) with no fault"
    faulted=$(stat faulted-exchanges)
    errors=${errors:-0}
    [ "$errors" -ge "$faulted" ] ||
        e2e_fail "round $rounds: $faulted exchanges were struck but only $errors errors shown"
    [ "$errors" -le $((faulted + faulted / 10 + 5)) ] ||
        e2e_fail "round $rounds: $errors errors shown for $faulted exchanges struck"
    # Both figures trail the line: the window shows at most five times a
    # second, q47sim writes its figures four times a second, and a loaded
    # machine delays either. So the window's count must lie between the
    # coder's counts read before and after it, give or take the polls of
    # that time and three.
    coder_before=$(stat polls)
    req=$(counter req)
    sleep 0.6
    coder_polls=$(stat polls)
    slack=$((coder_polls - coder_before + 3))
    [ $((req - coder_polls)) -le 3 ] && [ $((coder_before - req)) -le "$slack" ] ||
        e2e_fail "round $rounds: the window counts $req cycles, the coder $coder_before to $coder_polls polls"

    rss=$(memory VmRSS)
    [ "$rounds" -gt 2 ] || rss_first=$rss
    peak=$(memory VmHWM)
    echo "round $rounds: $(stat faults) faults in $faulted exchanges, $errors errors shown, recovered in $polls polls and $ms ms, rss ${rss} kB"
done

e2e_send Escape Escape Escape M-x
e2e_wait_exit 0 30 >/dev/null
sleep 0.5
reports=$(ls "$E2E_DIR" | grep -E '^(asan|ubsan)\.' || true)
[ -z "$reports" ] || { cat "$E2E_DIR"/asan.* "$E2E_DIR"/ubsan.* 2>/dev/null | head -n 60 >&2; e2e_fail "sanitizer reports: $reports"; }
elapsed=$(($(now_ms) - started))
growth=$((rss - rss_first))
# The growth allowed after the second round (SOAK_GROWTH_KB): the
# allocator's and the sanitizer's own caches settle in the first rounds; a
# leak of a few bytes per cycle over thousands of cycles shows above this.
[ "$growth" -le "${SOAK_GROWTH_KB:-6144}" ] || e2e_fail "memory grew by $growth kB (from $rss_first to $rss kB)"
line="program $PROGRAM seconds $((elapsed / 1000)) rounds $rounds faults $(stat faults) faulted-exchanges $(stat faulted-exchanges) errors $errors recoveries $(stat recoveries) recovery-ms-max $recovery_max recovery-polls-max $(stat recovery-polls-max) lists $lists_checked rss-first-kB $rss_first rss-last-kB $rss rss-peak-kB ${peak:-0} polls $(stat polls) seed $SEED"
echo "$line"
[ -z "$RESULTS" ] || echo "$line" >> "$RESULTS"
echo "PASS"
