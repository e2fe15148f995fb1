#!/bin/bash
# The work a poll cycle costs each program, as instructions counted by
# valgrind's callgrind: unlike CPU time, the count does not depend on how
# busy the machine is, so a regression shows as a number that can be
# compared from run to run and machine to machine.
#
# Each program runs under callgrind in a tmux pane of its own (80x25, one
# private tmux server, as in figures.sh): rdsctl with its Communication
# status window in front on the built-in coder and on q47sim over a pty,
# psctl with its Communication window in front on the built-in coder,
# q47sim itself with and without --stats (each with a plain rdsctl at the
# other end), and the trivial terminal program (termbaseline) as the
# baseline. After SETTLE seconds the counts are zeroed, and SECONDS later
# they are dumped; poll cycles come from the "req:" counter on the screen
# of the program at the near end of the line (the baseline's counter counts
# its redraws). A setup's figure is its instructions over those cycles.
#
# Usage: cyclecost.sh BUILD_DIR [--seconds N] [--settle N] [--keep DIR]
# (build/cyclecost calls it with its own build directory.) --keep DIR
# leaves each setup's callgrind file in DIR (NAME.cg), for
# callgrind_annotate. A build with -g names the source lines as well.
set -u
build=${1:?usage: cyclecost.sh BUILD_DIR [--seconds N] [--settle N] [--keep DIR]}
shift
seconds=20 settle=8 keep=""
while [ $# -gt 0 ]; do
    case $1 in
        --seconds) seconds=$2; shift 2 ;;
        --settle) settle=$2; shift 2 ;;
        --keep) keep=$2; shift 2 ;;
        *) echo "cyclecost: unknown option $1" >&2; exit 2 ;;
    esac
done
for t in tmux valgrind callgrind_control; do
    command -v $t >/dev/null || { echo "cyclecost: $t is needed" >&2; exit 1; }
done
for p in rdsctl psctl q47sim termbaseline; do
    [ -x "$build/$p" ] || { echo "cyclecost: $build/$p is missing (cmake --build first)" >&2; exit 1; }
done
build=$(cd "$build" && pwd)
[ -z "$keep" ] || { mkdir -p "$keep" && keep=$(cd "$keep" && pwd); }

source "$(dirname "$0")/panes.sh"
panes_begin cyclecost

cg() { echo valgrind --tool=callgrind --callgrind-out-file="$dir/$1.cg"; }
screen() { tm capture-pane -p -t "$1"; }
req() { screen "$1" | sed -n 's/.*req:\([0-9]*\).*/\1/p' | head -1; }
# await NAME TEXT: until the pane shows TEXT (under valgrind a start takes seconds).
await() {
    local i
    for ((i = 0; i < 300; i++)); do screen "$1" | grep -qF -- "$2" && return 0; sleep 0.1; done
    echo "cyclecost: $1 did not show \"$2\"" >&2
    exit 1
}

# q47sim on a pty for the pty setup, and under callgrind for its own two.
"$build/q47sim" --link "$dir/coder" >/dev/null 2>"$dir/q47sim.err" &
sims+=($!)
$(cg q47) "$build/q47sim" --link "$dir/coder-q47" >/dev/null 2>"$dir/q47.err" &
sims+=($!)
$(cg q47stats) "$build/q47sim" --link "$dir/coder-q47stats" --stats "$dir/stats" >/dev/null 2>"$dir/q47stats.err" &
sims+=($!)
for ((i = 0; i < 300; i++)); do
    [ -e "$dir/coder" ] && [ -e "$dir/coder-q47" ] && [ -e "$dir/coder-q47stats" ] && break
    sleep 0.1
done
read -r rate _ < <("$build/linkbench" --seconds 3 --run 1 | sed -n 's/.*cycles a second: //p')

# The setups: the pane whose "req:" counts the cycles, and what it runs.
start base $(cg base) "$build/termbaseline" "${rate:-26.4}"
start sim env RDS_COM1=sim RDS_COM2=none $(cg sim) "$build/rdsctl" --socket "$dir/sim.sock"
start pty env RDS_COM1="$dir/coder" RDS_COM2=none $(cg pty) "$build/rdsctl" --socket "$dir/pty.sock"
start psctl env RDS_COM1=sim RDS_COM2=none $(cg psctl) "$build/psctl" --socket "$dir/psctl.sock"
start q47 env RDS_COM1="$dir/coder-q47" RDS_COM2=none "$build/rdsctl" --socket "$dir/q47.sock"
start q47stats env RDS_COM1="$dir/coder-q47stats" RDS_COM2=none "$build/rdsctl" --socket "$dir/q47stats.sock"
# The Communication window to the front, in both programs under RDS data.
for n in sim pty psctl q47 q47stats; do await "$n" "Alt-X"; tm send-keys -t "$n" M-r; done
sleep 0.5
for n in sim pty q47 q47stats psctl; do tm send-keys -t "$n" c; done
for n in base sim pty psctl q47 q47stats; do await "$n" "req:"; done
sleep "$settle"

names=(sim pty psctl q47 q47stats base)
declare -A pid r0 r1 ir
for n in "${names[@]}"; do
    pid[$n]=$(pgrep -n -f -- "--callgrind-out-file=$dir/$n.cg")
    [ -n "${pid[$n]}" ] || { echo "cyclecost: $n is not running" >&2; exit 1; }
done
for n in "${names[@]}"; do callgrind_control -z "${pid[$n]}" >/dev/null 2>&1; r0[$n]=$(req "$n"); done
sleep "$seconds"
for n in "${names[@]}"; do r1[$n]=$(req "$n"); callgrind_control -d "${pid[$n]}" >/dev/null 2>&1; done
for n in "${names[@]}"; do
    f="$dir/$n.cg.1"
    for ((i = 0; i < 100; i++)); do grep -q '^totals:' "$f" 2>/dev/null && break; sleep 0.1; done
    ir[$n]=$(sed -n 's/^summary: *//p' "$f")
    [ -z "$keep" ] || cp "$f" "$keep/$n.cg"
done

echo "cyclecost: $(date -u +%Y-%m-%dT%H:%MZ), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), ${seconds} s each after ${settle} s under callgrind"
echo "command: $0 $build --seconds $seconds --settle $settle"
echo
printf '| %-32s | %10s | %10s | %10s | %10s | %14s | %10s |\n' figure "built-in" "pty" "psctl" "q47sim" "q47sim --stats" "baseline"
printf '|%s|%s|%s|%s|%s|%s|%s|\n' "----------------------------------" "------------" "------------" "------------" "------------" "----------------" "------------"
row() { printf '| %-32s | %10s | %10s | %10s | %10s | %14s | %10s |\n' "$@"; }
cycles=() per=() persec=()
for n in "${names[@]}"; do
    c=$(( ${r1[$n]:-0} - ${r0[$n]:-0} ))
    cycles+=("$c")
    per+=("$(awk -v i="${ir[$n]:-0}" -v c="$c" 'BEGIN { if (c > 0) printf "%.0f", i / c; else print "n/a" }')")
    persec+=("$(awk -v i="${ir[$n]:-0}" -v s="$seconds" 'BEGIN { printf "%.0f", i / s }')")
done
row "poll cycles counted" "${cycles[@]}"
row "instructions a poll cycle" "${per[@]}"
row "instructions a second" "${persec[@]}"
echo
echo "(q47sim: its own instructions over the cycles of the rdsctl it answers; baseline: a redraw of its counter a cycle)"
