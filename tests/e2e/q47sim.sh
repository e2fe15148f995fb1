# q47sim for end-to-end scripts: source after e2e.sh.
#
#   sim_start STATS [OPTIONS...]   # a fresh q47sim on $SIM_LINK, counters in STATS
#   stat NAME                      # a counter from the stats file
#   wait_stat NAME MIN [SECONDS]   # until counter NAME reaches MIN
#   sim_stop                       # ends it (by its PID only), stopped or not
#   list_payload TEXT              # the Q47VRT2 list frame of TEXT alone, as --commands logs it
#
# The script's EXIT trap must call sim_stop before e2e_cleanup:
#   trap 'sim_stop; e2e_cleanup' EXIT

SIM_PID=""
SIM_LINK="$E2E_DIR/q47"
SIM_STATS=""

sim_stop() {
    if [ -n "$SIM_PID" ]; then
        kill -CONT "$SIM_PID" 2>/dev/null
        kill -TERM "$SIM_PID" 2>/dev/null
        wait "$SIM_PID" 2>/dev/null
        SIM_PID=""
    fi
}

sim_start() {
    SIM_STATS=$1
    shift
    "$BUILD/q47sim" --link "$SIM_LINK" --stats "$SIM_STATS" "$@" >"$E2E_DIR/sim.out" 2>>"$E2E_DIR/sim.err" &
    SIM_PID=$!
    local i
    for ((i = 0; i < 250; i++)); do
        [ -L "$SIM_LINK" ] && [ -s "$E2E_DIR/sim.out" ] && return 0
        kill -0 "$SIM_PID" 2>/dev/null || e2e_fail "q47sim ended at start: $(cat "$E2E_DIR/sim.err")"
        sleep 0.02
    done
    e2e_fail "q47sim made no link at $SIM_LINK"
}

stat() {
    local v
    v=$(sed -n "s/^$1 //p" "$SIM_STATS" 2>/dev/null)
    echo "${v:-0}"
}

wait_stat() {
    local name=$1 min=$2 limit=${3:-$E2E_TIMEOUT} i
    for ((i = 0; i < limit * 50; i++)); do
        [ "$(stat "$name")" -ge "$min" ] && return 0
        sleep 0.02
    done
    e2e_fail "$name stayed at $(stat "$name"), expected at least $min within ${limit}s; stats: $(tr '\n' ' ' < "$SIM_STATS" 2>/dev/null)"
}

list_payload() {
    local text=$1 i hex
    printf -v hex '%04X' $((${#text} + 1))
    local out="00 07 ${hex:0:2} ${hex:2:2}"
    for ((i = 0; i < ${#text}; i++)); do
        printf -v hex '%02X' "'${text:i:1}"
        out+=" $hex"
    done
    echo "$out 00"
}

# e2e_wait_line N TEXT [SECONDS]: until screen row N contains TEXT.
e2e_wait_line() {
    local n=$1 text=$2 limit=${3:-$E2E_TIMEOUT} i
    for ((i = 0; i < limit * 50; i++)); do
        e2e_line "$n" 2>/dev/null | grep -qF -- "$text" && return 0
        sleep 0.02
    done
    e2e_fail "row $n never showed \"$text\" within ${limit}s: $(e2e_line "$n")"
}
