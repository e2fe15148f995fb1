#!/bin/bash
# The performance figures in one run, side by side: rdsctl idle with the link
# at line rate on the built-in coder and on q47sim over a pty, rdsctl with no
# device, q47sim itself with and without --stats, and a trivial terminal
# program as the baseline (termbaseline: a counter on the same terminal
# backend, counted up as often as rdsctl polls); then key to screen
# (keylatency: F10 on each coder, and while a 1024-code AF list keeps
# arriving) and linkbench's link efficiency; and the signal's cost: q47sim
# --mpx (228 kHz, 16-bit, to a file, no program at its line) in the same
# window, the modulator's instructions a sample under callgrind, and rdsrx
# on two minutes of signal (rdssignal), its speed and its instructions a
# sample. Benchmarks only: it prints the table, the ratios against the
# line's limit and the baseline, and which targets were met; it fails
# nothing.
#
# Each program runs in a tmux pane of its own (80x25, one private tmux
# server; rdsctl with its Communication status window in front), is left
# alone for SETTLE seconds, then measured from outside over SECONDS: CPU
# from /proc/PID/schedstat, wake-ups from the voluntary context switches in
# /proc/PID/status, system calls with perf (raw_syscalls, when perf may
# trace), the bytes written to the terminal with tmux pipe-pane, and poll
# cycles from the "req:" counter on the program's own screen. A poll
# cycle's share of a figure is its rate over the cycles a second.
#
# Usage: figures.sh BUILD_DIR [--seconds N] [--settle N]
# (build/figures calls it with its own build directory.)
set -u
build=${1:?usage: figures.sh BUILD_DIR [--seconds N] [--settle N]}
shift
seconds=10 settle=4
while [ $# -gt 0 ]; do
    case $1 in
        --seconds) seconds=$2; shift 2 ;;
        --settle) settle=$2; shift 2 ;;
        *) echo "figures: unknown option $1" >&2; exit 2 ;;
    esac
done
command -v tmux >/dev/null || { echo "figures: tmux is needed" >&2; exit 1; }
for p in rdsctl q47sim termbaseline linkbench keylatency rdsrx rdssignal; do
    [ -x "$build/$p" ] || { echo "figures: $build/$p is missing (cmake --build first)" >&2; exit 1; }
done
build=$(cd "$build" && pwd)

source "$(dirname "$0")/panes.sh"
panes_begin figures
# Each pane's output is kept too, for the terminal bytes.
start_logged() {
    start "$@"
    tm pipe-pane -t "$1" -o "cat >> $dir/$1.out"
}
# pid NAME PROGRAM: the program's pid under the pane's shell.
pidof_pane() {
    local pane i pid
    pane=$(tm display-message -p -t "$1" '#{pane_pid}')
    for ((i = 0; i < 100; i++)); do
        pid=$(pgrep -n -x "$2" -P "$pane" 2>/dev/null || true)
        [ -z "$pid" ] && [ "$(cat /proc/$pane/comm 2>/dev/null)" = "$2" ] && pid=$pane
        [ -n "$pid" ] && { echo "$pid"; return; }
        sleep 0.05
    done
}
cpu_ns() { local r; read -r r _ < "/proc/$1/schedstat"; echo "$r"; }
wakeups() { sed -n 's/^voluntary_ctxt_switches:[[:space:]]*//p' "/proc/$1/status"; }
io() { sed -n "s/^$2: //p" "/proc/$1/io"; }
req() { tm capture-pane -p -t "$1" | sed -n 's/.*req:\([0-9]*\).*/\1/p' | head -1; }
outbytes() { stat -c %s "$dir/$1.out" 2>/dev/null || echo 0; }

perf_ok=0
if command -v perf >/dev/null && perf stat -e raw_syscalls:sys_enter -x, -- true >/dev/null 2>&1; then
    perf_ok=1
fi

# The setups: session name, then the program and its arguments.
"$build/q47sim" --link "$dir/coder" > "$dir/q47sim.path" 2>"$dir/q47sim.err" &
q47=$!
"$build/q47sim" --link "$dir/coder2" --stats "$dir/stats" > /dev/null 2>"$dir/q47sim2.err" &
q47stats=$!
"$build/q47sim" --link "$dir/coder-mpx" --mpx "$dir/mpx.wav" > /dev/null 2>"$dir/q47mpx.err" &
q47mpx=$!
sims+=("$q47" "$q47stats" "$q47mpx")
for ((i = 0; i < 100; i++)); do [ -e "$dir/coder" ] && [ -e "$dir/coder2" ] && break; sleep 0.05; done
read -r rate _ < <("$build/linkbench" --seconds 3 --run 1 | sed -n 's/.*cycles a second: //p')
start_logged base "$build/termbaseline" "${rate:-26.4}"
start_logged sim env RDS_COM1=sim RDS_COM2=none "$build/rdsctl" --socket "$dir/sim.sock"
start_logged pty env RDS_COM1="$dir/coder" RDS_COM2=none "$build/rdsctl" --socket "$dir/pty.sock"
start_logged ptystats env RDS_COM1="$dir/coder2" RDS_COM2=none "$build/rdsctl" --socket "$dir/ptystats.sock"
start_logged nodev env RDS_COM1="$dir/no-such-device" RDS_COM2=none "$build/rdsctl" --socket "$dir/nodev.sock"
# The Communication status window to the front in rdsctl's panes: its
# counters are the poll cycles, and it is the window the targets name.
sleep 1
for n in sim pty ptystats nodev; do tm send-keys -t "$n" M-r; done
sleep 0.3
for n in sim pty ptystats nodev; do tm send-keys -t "$n" c; done
sleep "$settle"

names=(base sim pty ptystats nodev q47 q47stats)
declare -A pid c0 w0 b0 r0 rt0 sc rc0 wc0
pid[base]=$(pidof_pane base termbaseline)
pid[sim]=$(pidof_pane sim rdsctl)
pid[pty]=$(pidof_pane pty rdsctl)
pid[ptystats]=$(pidof_pane ptystats rdsctl)
pid[nodev]=$(pidof_pane nodev rdsctl)
pid[q47]=$q47
pid[q47stats]=$q47stats
for n in "${names[@]}"; do
    [ -n "${pid[$n]}" ] && [ -d "/proc/${pid[$n]}" ] || { echo "figures: $n did not start" >&2; exit 1; }
done

t0=$(date +%s%N)
for n in "${names[@]}"; do
    c0[$n]=$(cpu_ns "${pid[$n]}"); w0[$n]=$(wakeups "${pid[$n]}")
    b0[$n]=$(outbytes "$n"); r0[$n]=$(req "$n" 2>/dev/null); rt0[$n]=$(date +%s%N)
    if [ $perf_ok = 1 ]; then
        perf stat -e raw_syscalls:sys_enter -x, -o "$dir/$n.perf" -p "${pid[$n]}" -- sleep "$seconds" >/dev/null 2>&1 &
    fi
done
rc0=$(io "$q47" rchar); wc0=$(io "$q47" wchar)
mpx0=$(cpu_ns "$q47mpx")
sleep "$seconds"
t1=$(date +%s%N)
mpx1=$(cpu_ns "$q47mpx")
wait_perf() { local i; for ((i = 0; i < 100; i++)); do [ -s "$dir/$1.perf" ] && grep -q raw_syscalls "$dir/$1.perf" && return; sleep 0.05; done; }
# Everything as a rate a second; a poll cycle's share is that over the
# program's own cycles a second (cps, from its "req:" counter).
declare -A cpu wak sys bps cps
for n in "${names[@]}"; do
    c=$(cpu_ns "${pid[$n]}"); w=$(wakeups "${pid[$n]}")
    cpu[$n]=$(awk -v c=$((c - c0[$n])) -v t=$((t1 - t0)) 'BEGIN { printf "%.3f", 100 * c / t }')
    wak[$n]=$(awk -v w=$((w - w0[$n])) -v t=$((t1 - t0)) 'BEGIN { printf "%.1f", w * 1e9 / t }')
    bps[$n]=$(awk -v b=$(( $(outbytes "$n") - b0[$n] )) -v t=$((t1 - t0)) 'BEGIN { printf "%.1f", b * 1e9 / t }')
    r1=$(req "$n" 2>/dev/null); rt1=$(date +%s%N)
    cps[$n]=""
    if [ -n "${r0[$n]}" ] && [ -n "$r1" ]; then
        cps[$n]=$(awk -v r=$((r1 - r0[$n])) -v a=$((rt1 - rt0[$n])) 'BEGIN { printf "%.2f", r * 1e9 / a }')
    fi
done
rc1=$(io "$q47" rchar); wc1=$(io "$q47" wchar)
cps[base]=${rate:-26.4}
cps[q47]=${cps[pty]}; cps[q47stats]=${cps[ptystats]}
pty_bytes=$(awk -v b=$((rc1 - rc0 + wc1 - wc0)) -v t=$((t1 - t0)) -v c="${cps[pty]}" 'BEGIN { if (c > 0) printf "%.1f", b * 1e9 / t / c; else print "n/a" }')
for n in "${names[@]}"; do
    sys[$n]="n/a"
    if [ $perf_ok = 1 ]; then
        wait_perf "$n"
        sys[$n]=$(sed -n 's/^\([0-9]*\),.*raw_syscalls.*/\1/p' "$dir/$n.perf" | awk -v s="$seconds" '{ printf "%.1f", $1 / s }')
        [ -n "${sys[$n]}" ] || sys[$n]="n/a"
    fi
done

# Key to screen on each coder, each in a terminal of its own.
lat_sim=$(RDS_COM1=sim RDS_COM2=none "$build/keylatency" --tries 200 -- "$build/rdsctl" --socket "$dir/lat-sim.sock" | sed -n 's/^key to screen: //p')
lat_pty=$(RDS_COM1="$dir/coder" RDS_COM2=none "$build/keylatency" --tries 200 -- "$build/rdsctl" --socket "$dir/lat-pty.sock" 2>/dev/null | sed -n 's/^key to screen: //p')
# And while a 1024-code AF list keeps arriving: q47sim holds the list and
# drops half of its answers, so that after each lost cycle the next poll
# (link state 2) brings the whole state, the list with it; the keys go to
# rdsctl's RDS Settings window, which shows the list.
"$build/q47sim" --link "$dir/coder3" --fault silence:0.5 > /dev/null 2>"$dir/q47sim3.err" &
q47af=$!
sims+=("$q47af")
for ((i = 0; i < 100; i++)); do [ -e "$dir/coder3" ] && break; sleep 0.05; done
for ((i = 0; i < 10; i++)); do "$build/afload" "$dir/coder3" 1024 2>/dev/null && break; done
lat_af=$(RDS_COM1="$dir/coder3" RDS_COM2=none "$build/keylatency" --tries 200 --prelude '\ert' \
    --marker 'DS data' --reset-marker 'DS data' -- "$build/rdsctl" --socket "$dir/lat-af.sock" 2>/dev/null | sed -n 's/^key to screen: //p')
kill "$q47af" 2>/dev/null
wait "$q47af" 2>/dev/null
bench=$("$build/linkbench" --seconds 5)
eff1=$(echo "$bench" | sed -n 's/^link efficiency: //p' | sed -n 1p)
eff2=$(echo "$bench" | sed -n 's/^link efficiency: //p' | sed -n 2p)
limit_ms=$(echo "$bench" | sed -n 's/.*line-time limit: \([0-9.]*\) ms.*/\1/p' | sed -n 1p)
kill "$q47" "$q47stats" "$q47mpx" 2>/dev/null
wait "$q47" "$q47stats" "$q47mpx" 2>/dev/null
cpu_mpx=$(awk -v c=$((mpx1 - mpx0)) -v t=$((t1 - t0)) 'BEGIN { printf "%.3f", 100 * c / t }')

# The signal's cost. The modulator: q47sim --mpx under callgrind for a few
# seconds, counting only inside Modulator::group (all its work: a toggle
# on a function it calls would switch the count off), over the samples in
# the file.
mod_per="n/a" rx_per="n/a"
if command -v valgrind >/dev/null; then
    valgrind --tool=callgrind --callgrind-out-file="$dir/mod.cg" --toggle-collect='rds::Modulator::group*' \
        "$build/q47sim" --link "$dir/coder-cg" --mpx "$dir/cg.wav" > /dev/null 2>"$dir/mod.err" &
    cg=$!
    sleep 8
    kill -INT "$cg" 2>/dev/null
    wait "$cg" 2>/dev/null
    ir=$(sed -n 's/.*Collected : *\([0-9]*\).*/\1/p' "$dir/mod.err")
    mod_per=$(awk -v i="${ir:-0}" -v b="$(stat -c %s "$dir/cg.wav" 2>/dev/null || echo 0)" \
        'BEGIN { n = (b - 44) / 2; if (i > 0 && n > 0) printf "%.1f", i / n; else print "n/a" }')
fi
# rdsrx: two minutes of signal at 228 kHz (16-bit), timed; ten seconds of it
# under callgrind for the instructions a sample.
"$build/rdssignal" "$dir/minute.wav" --seconds 120 > /dev/null
"$build/rdssignal" "$dir/ten.wav" --seconds 10 > /dev/null
TIMEFORMAT=%R
rx_s=$( { time "$build/rdsrx" --log "$dir/minute.wav" > "$dir/rx.out"; } 2>&1 )
rx_speed=$(awk -v s="$rx_s" 'BEGIN { if (s > 0) printf "%.0f", 120 / s; else print "n/a" }')
rx_groups=$(sed -n 's/^Groups \([0-9]*\).*/\1/p' "$dir/rx.out")
if command -v valgrind >/dev/null; then
    valgrind --tool=callgrind --callgrind-out-file="$dir/rx.cg" "$build/rdsrx" --log "$dir/ten.wav" \
        > /dev/null 2>"$dir/rx.err"
    ir=$(sed -n 's/.*Collected : *\([0-9]*\).*/\1/p' "$dir/rx.err")
    rx_per=$(awk -v i="${ir:-0}" -v b="$(stat -c %s "$dir/ten.wav")" \
        'BEGIN { n = (b - 44) / 2; if (i > 0 && n > 0) printf "%.1f", i / n; else print "n/a" }')
fi

# cycle RATE CPS: a rate a second as a share of one poll cycle.
cycle() { awk -v n="$1" -v c="$2" 'BEGIN { if (c == "" || c <= 0 || n == "n/a" || n == "") print "n/a"; else printf "%.1f", n / c }'; }
# eff CPS BYTES: the cycle's line-time limit (BYTES at 1.25 ms) over the measured cycle.
eff() { awk -v c="$1" -v b="$2" 'BEGIN { if (c == "" || c <= 0 || b == "n/a" || b <= 0) print "n/a"; else printf "%.3f", b * 1.25e-3 * c }'; }
sim_bytes=$(echo "$bench" | sed -n 's/.*bytes a cycle: //p' | sed -n 1p)
wpc_sim=$(cycle "${wak[sim]}" "${cps[sim]}"); wpc_pty=$(cycle "${wak[pty]}" "${cps[pty]}")
spc_sim=$(cycle "${sys[sim]}" "${cps[sim]}"); spc_pty=$(cycle "${sys[pty]}" "${cps[pty]}")
tpc_sim=$(cycle "${bps[sim]}" "${cps[sim]}"); tpc_pty=$(cycle "${bps[pty]}" "${cps[pty]}")
eff_sim=$(eff "${cps[sim]}" "${sim_bytes:-0}"); eff_pty=$(eff "${cps[pty]}" "$pty_bytes")

echo "figures: $(date -u +%Y-%m-%dT%H:%MZ), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), ${seconds} s each after ${settle} s"
echo "command: $0 $build --seconds $seconds --settle $settle"
echo
printf '| %-34s | %12s | %12s | %10s | %10s | %10s | %10s |\n' figure "built-in" "pty" "no device" "q47sim" "q47sim --stats" "baseline"
printf '|%s|%s|%s|%s|%s|%s|%s|\n' "------------------------------------" "--------------" "--------------" "------------" "------------" "------------" "------------"
row() { printf '| %-34s | %12s | %12s | %10s | %10s | %10s | %10s |\n' "$@"; }
row "CPU, % of a core" "${cpu[sim]}" "${cpu[pty]}" "${cpu[nodev]}" "${cpu[q47]}" "${cpu[q47stats]}" "${cpu[base]}"
row "wake-ups a second" "${wak[sim]}" "${wak[pty]}" "${wak[nodev]}" "${wak[q47]}" "${wak[q47stats]}" "${wak[base]}"
row "system calls a second" "${sys[sim]}" "${sys[pty]}" "${sys[nodev]}" "${sys[q47]}" "${sys[q47stats]}" "${sys[base]}"
row "terminal bytes a second" "${bps[sim]}" "${bps[pty]}" "${bps[nodev]}" "" "" "${bps[base]}"
row "poll cycles a second" "${cps[sim]}" "${cps[pty]}" "${cps[nodev]}" "" "" "${cps[base]}"
row "wake-ups a poll cycle" "$wpc_sim" "$wpc_pty" "" "$(cycle "${wak[q47]}" "${cps[q47]}")" "$(cycle "${wak[q47stats]}" "${cps[q47stats]}")" "$(cycle "${wak[base]}" "${cps[base]}")"
row "system calls a poll cycle" "$spc_sim" "$spc_pty" "" "$(cycle "${sys[q47]}" "${cps[q47]}")" "$(cycle "${sys[q47stats]}" "${cps[q47stats]}")" "$(cycle "${sys[base]}" "${cps[base]}")"
row "terminal bytes a poll cycle" "$tpc_sim" "$tpc_pty" "" "" "" "$(cycle "${bps[base]}" "${cps[base]}")"
row "line bytes a poll cycle" "${sim_bytes:-n/a}*" "$pty_bytes" "" "" "" ""
row "link efficiency (limit / cycle)" "$eff_sim" "$eff_pty" "" "" "" ""
row "CPU / baseline" "$(awk -v a="${cpu[sim]}" -v b="${cpu[base]}" 'BEGIN{if(b>0)printf "%.1f",a/b; else print "n/a"}')" \
    "$(awk -v a="${cpu[pty]}" -v b="${cpu[base]}" 'BEGIN{if(b>0)printf "%.1f",a/b; else print "n/a"}')" \
    "$(awk -v a="${cpu[nodev]}" -v b="${cpu[base]}" 'BEGIN{if(b>0)printf "%.1f",a/b; else print "n/a"}')" "" "" "1.0"
echo
echo "* the built-in coder's bytes a cycle are linkbench's: the pane's efficiency is an estimate"
echo "linkbench (in-process, built-in coder): line-time limit ${limit_ms:-?} ms a cycle; link efficiency ${eff1:-?} alone, ${eff2:-?} in the application loop"
echo "F10 to screen, built-in coder: ${lat_sim:-n/a}"
echo "F10 to screen, pty:            ${lat_pty:-n/a}"
echo "F10 to screen, pty, RDS Settings in front while a 1024-code AF list keeps arriving: ${lat_af:-n/a}"
echo "q47sim --mpx (228 kHz, 16-bit WAV to a file, no program at its line): ${cpu_mpx} % of a core; the modulator ${mod_per} instructions a sample (callgrind)"
echo "rdsrx, two minutes of signal at 228 kHz: ${rx_s:-?} s, ${rx_speed}x real time (${rx_groups:-?} groups of 1370); ${rx_per} instructions a sample (callgrind, whole program)"
[ $perf_ok = 1 ] || echo "(system calls: perf cannot trace here)"
echo

# The targets.
verdict() { # verdict TEXT OK
    if [ "$2" = 1 ]; then echo "met:     $1"; else echo "NOT MET: $1"; fi
}
le() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a != "n/a" && a != "" && a + 0 <= b + 0) }' && echo 1 || echo 0; }
ge() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a != "n/a" && a != "" && a + 0 >= b + 0) }' && echo 1 || echo 0; }
p99() { echo "$1" | sed -n 's/.*p99 \([0-9.]*\) ms.*/\1/p'; }
p50() { echo "$1" | sed -n 's/.*p50 \([0-9.]*\) ms.*/\1/p'; }
# The built-in pane's efficiency takes linkbench's bytes a cycle (its own
# are not seen from outside), so it is shown but not judged; the pty's
# bytes are q47sim's own.
verdict "link efficiency >= 0.98 (linkbench ${eff1:-?} alone, ${eff2:-?} in the loop; pty pane $eff_pty)" \
    "$(( $(ge "${eff1:-0}" 0.98) & $(ge "${eff2:-0}" 0.98) & $(ge "$eff_pty" 0.98) ))"
verdict "F10 to screen under 1 ms (median: built-in $(p50 "$lat_sim") ms, pty $(p50 "$lat_pty") ms; p99 $(p99 "$lat_sim") and $(p99 "$lat_pty") ms)" \
    "$(( $(le "$(p50 "$lat_sim")" 0.999) & $(le "$(p50 "$lat_pty")" 0.999) ))"
verdict "key to screen while a 1024-code AF list arrives: p99 under 5 ms ($(p99 "$lat_af") ms)" "$(le "$(p99 "$lat_af")" 4.999)"
verdict "CPU idle at line rate <= 0.3 % of a core (built-in ${cpu[sim]}, pty ${cpu[pty]})" "$(( $(le "${cpu[sim]}" 0.3) & $(le "${cpu[pty]}" 0.3) ))"
verdict "wake-ups a poll cycle <= 5 (built-in $wpc_sim, pty $wpc_pty)" "$(( $(le "$wpc_sim" 5) & $(le "$wpc_pty" 5) ))"
verdict "system calls a poll cycle on a pty <= 60 ($spc_pty)" "$(le "$spc_pty" 60)"
verdict "terminal bytes a poll cycle <= 40, Communication status window showing (built-in $tpc_sim, pty $tpc_pty)" \
    "$(( $(le "$tpc_sim" 40) & $(le "$tpc_pty" 40) ))"
verdict "no device: CPU <= 0.1 % of a core (${cpu[nodev]}), about a wake-up a second (${wak[nodev]})" "$(( $(le "${cpu[nodev]}" 0.1) & $(le "${wak[nodev]}" 2) ))"
verdict "q47sim <= 0.3 % of a core (${cpu[q47]}), and --stats does not double it (${cpu[q47stats]})" \
    "$(( $(le "${cpu[q47]}" 0.3) & $(le "${cpu[q47stats]}" "$(awk -v a="${cpu[q47]}" 'BEGIN{print 2*a}')") ))"
verdict "q47sim --mpx <= 0.15 % of a core (${cpu_mpx}), the modulator 20-40 instructions a sample (${mod_per})" \
    "$(( $(le "$cpu_mpx" 0.15) & $(le "$mod_per" 40) ))"
verdict "rdsrx at twice its 149x real time or more (${rx_speed}x)" "$(ge "$rx_speed" 298)"
