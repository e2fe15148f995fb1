# q47sim's receiver view in a terminal of its own, beside the program under
# test: a second tmux session ("rx") on the e2e harness's server, so that
# rdsctl runs in the harness's own session and its functions drive it as
# usual. Source after tests/e2e/e2e.sh:
#
#   rx_start PROGRAM [ARGS...]   # runs it in the rx session, in E2E_DIR
#   rx_wait_for TEXT MS [SINCE]  # until the rx screen shows TEXT, at most
#                                # MS milliseconds after SINCE (date +%s%N;
#                                # default now); RX_WAITED_MS: how long since
#   rx_send KEY...               # tmux key names, as e2e_send
#   rx_wait_exit STATUS          # until it has ended with STATUS
#
# A failure dumps the rx screen and then goes through e2e_fail (which dumps
# the program's). The session goes with the harness's server.

RX_STATUS_FILE="$E2E_DIR/rx.status"

rx_screen() {
    e2e_tmux capture-pane -p -t rx
}

rx_fail() {
    if e2e_tmux has-session -t rx 2>/dev/null; then
        echo "---- receiver ----" >&2
        rx_screen >&2
    fi
    e2e_fail "$@"
}

rx_start() {
    e2e_session rx "$E2E_DIR" "$RX_STATUS_FILE" "$@"
}

rx_send() {
    e2e_tmux send-keys -t rx "$@" || rx_fail "send-keys to the receiver: $*"
}

RX_WAITED_MS=0
rx_wait_for() {
    local text=$1 limit=$2 since=${3:-$(date +%s%N)} now shown
    while :; do
        # The time after the look: the text was there by then at the latest.
        rx_screen 2>/dev/null | grep -qF -- "$text" && shown=1 || shown=0
        now=$(date +%s%N)
        RX_WAITED_MS=$(((now - since) / 1000000))
        [ "$shown" -eq 1 ] && return 0
        [ "$RX_WAITED_MS" -gt "$limit" ] && break
        sleep 0.01
    done
    rx_fail "the receiver never showed \"$text\" within $limit ms"
}

rx_wait_exit() {
    local want=$1 i got
    for ((i = 0; i < E2E_TIMEOUT * 50; i++)); do
        if [ -s "$RX_STATUS_FILE" ]; then
            got=$(sed -n 's/^exit=//p' "$RX_STATUS_FILE")
            [ "$got" = "$want" ] || rx_fail "the receiver's program ended with status $got, expected $want"
            return 0
        fi
        sleep 0.02
    done
    rx_fail "the receiver's program still running after ${E2E_TIMEOUT}s"
}
