#!/bin/bash
# Idle CPU of a program sitting in its event loop: runs it in a tmux pane of
# its own (80x25), leaves it alone for IDLE_WARMUP seconds (default 5), then
# reads the CPU time of all its threads over IDLE_SECONDS (default 10).
# Usage: idlecpu.sh PROGRAM [ARGS...]   (environment passes through: RDS_COM1=sim ...)
# Prints: idle cpu: X% of a core
set -u
[ $# -ge 1 ] || { echo "usage: $0 PROGRAM [ARGS...]" >&2; exit 2; }
source "$(dirname "$0")/../tests/e2e/e2e.sh"
warmup=${IDLE_WARMUP:-5}
seconds=${IDLE_SECONDS:-10}

e2e_start "$@"
sleep "$warmup"
pane=$(e2e_pane '#{pane_pid}')
pid=$(pgrep -n -P "$pane")
[ -n "$pid" ] && [ -d "/proc/$pid" ] || e2e_fail "$1 is not running"

# Nanoseconds on a CPU, all threads (schedstat's first field), or clock ticks
# from stat when schedstat is missing.
cpu_ns() {
    local total=0 t run
    if [ -r "/proc/$pid/schedstat" ]; then
        for t in /proc/"$pid"/task/*/schedstat; do
            read -r run _ < "$t" 2>/dev/null && total=$((total + run))
        done
    else
        local f
        f=$(sed 's/.*) //' "/proc/$pid/stat")
        set -- $f
        total=$(( (${12} + ${13}) * 1000000000 / $(getconf CLK_TCK) ))
    fi
    echo "$total"
}

t0=$(date +%s%N); c0=$(cpu_ns)
sleep "$seconds"
t1=$(date +%s%N); c1=$(cpu_ns)
[ -d "/proc/$pid" ] || e2e_fail "$1 ended during the measurement"
awk -v c=$((c1 - c0)) -v t=$((t1 - t0)) 'BEGIN { printf "idle cpu: %.3f%% of a core\n", 100 * c / t }'
