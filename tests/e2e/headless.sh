# A headless rdsctl or psctl for end-to-end scripts, and rdsctl-cmd to talk
# to it: source after e2e.sh (and q47sim.sh when it runs against q47sim).
#
#   headless_start PROGRAM [OPTIONS...]  # in the background, its log in $HEADLESS_LOG,
#                                        # its socket $HEADLESS_SOCKET unless OPTIONS name one
#   wait_log TEXT [SECONDS]              # until the log has a line with TEXT
#   headless_stop [STATUS]               # SIGTERM; checks its exit status
#   cmd COMMAND...                       # rdsctl-cmd on the socket: $CMD_OUT, $CMD_STATUS
#   expect_out LINE                      # rdsctl-cmd printed exactly this line
#   rds_value KEY                        # the coder's report of KEY (KEY? through the channel)
#   wait_value KEY VALUE [SECONDS]       # until KEY? answers KEY=VALUE; the wait in $WAITED_MS
#
# The script's EXIT trap must call headless_kill before e2e_cleanup (and
# sim_stop), so that a failing check leaves no program behind:
#   trap 'headless_kill; sim_stop; e2e_cleanup' EXIT
# Programs are ended by their PID only.

HEADLESS_PID=""
HEADLESS_LOG=""
HEADLESS_SOCKET="$E2E_DIR/control.sock"
CMD_OUT=""
CMD_STATUS=0
WAITED_MS=0

now_ms() { echo $(($(date +%s%N) / 1000000)); }

headless_start() {
    local prog=$1
    shift
    HEADLESS_LOG="$E2E_DIR/$prog.log"
    local socket=(--socket "$HEADLESS_SOCKET") a
    for a in "$@"; do
        case $a in --socket | --socket=* | --no-socket) socket=() ;; esac
    done
    (cd "${E2E_CWD:-$E2E_DIR}" && exec "$BUILD/$prog" --headless "${socket[@]}" "$@" </dev/null 2>"$HEADLESS_LOG") &
    HEADLESS_PID=$!
}

headless_kill() {
    if [ -n "$HEADLESS_PID" ]; then
        kill -TERM "$HEADLESS_PID" 2>/dev/null
        wait "$HEADLESS_PID" 2>/dev/null
        HEADLESS_PID=""
    fi
}

headless_fail() {
    echo "---- $HEADLESS_LOG ----" >&2
    cat "$HEADLESS_LOG" >&2
    e2e_fail "$@"
}

wait_log() {
    local text=$1 limit=${2:-$E2E_TIMEOUT} i
    for ((i = 0; i < limit * 50; i++)); do
        grep -qF -- "$text" "$HEADLESS_LOG" 2>/dev/null && return 0
        [ -n "$HEADLESS_PID" ] && ! kill -0 "$HEADLESS_PID" 2>/dev/null && headless_fail "the program ended waiting for \"$text\""
        sleep 0.02
    done
    headless_fail "the log never had \"$text\" within ${limit}s"
}

headless_stop() {
    local want=${1:-0} status
    kill -TERM "$HEADLESS_PID"
    wait "$HEADLESS_PID"
    status=$?
    HEADLESS_PID=""
    [ "$status" = "$want" ] || headless_fail "ended with status $status after SIGTERM, expected $want"
}

cmd() {
    CMD_OUT=$("$BUILD/rdsctl-cmd" --socket "$HEADLESS_SOCKET" "$@" 2>&1)
    CMD_STATUS=$?
}

expect_out() {
    grep -qxF -- "$1" <<<"$CMD_OUT" || headless_fail "rdsctl-cmd did not print \"$1\"; it printed (status $CMD_STATUS):
$CMD_OUT"
}

rds_value() {
    "$BUILD/rdsctl-cmd" --socket "$HEADLESS_SOCKET" "$1?" 2>/dev/null | sed -n "s/^$1=//p"
}

wait_value() {
    local key=$1 want=$2 limit=${3:-$E2E_TIMEOUT} start i
    start=$(now_ms)
    for ((i = 0; i < limit * 20; i++)); do
        [ "$(rds_value "$key")" = "$want" ] && { WAITED_MS=$(($(now_ms) - start)); return 0; }
        sleep 0.05
    done
    headless_fail "$key? never answered \"$want\" within ${limit}s (last: \"$(rds_value "$key")\")"
}
