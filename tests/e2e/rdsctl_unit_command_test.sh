#!/usr/bin/env bash
# The service as systemd would start it, without systemd: the command line
# and environment of contrib/rdsctl@.service.in, for the instance that
# names q47sim's pty (rdsctl@pts-N: /dev/pts/N), run as they stand but for
# the runtime folder (a scratch one for /run/rdsctl) and the group (this
# user's for rdsctl). The coder is polled, the socket (mode 0660, the
# group's) answers, and SIGTERM ends the program with status 0, its socket
# gone.
source "$(dirname "$0")/e2e.sh"
BUILD=$1
E2E_TIMEOUT=10
source "$(dirname "$0")/q47sim.sh"
source "$(dirname "$0")/headless.sh"
trap 'headless_kill; sim_stop; e2e_cleanup' EXIT
command -v systemd-escape >/dev/null || { echo "SKIP: no systemd-escape" >&2; exit 77; }

UNIT="$(dirname "$0")/../../contrib/rdsctl@.service.in"
sim_start "$E2E_DIR/stats"
pty=$(readlink "$SIM_LINK")
[[ $pty == /dev/pts/* ]] || e2e_fail "q47sim's pty: $pty"
name=${pty#/dev/}                   # pts/N
instance=$(systemd-escape "$name")  # pts-N, as in rdsctl@pts-N
RUNTIME="$E2E_DIR/run-rdsctl"
mkdir -m 750 "$RUNTIME"
group=$(id -gn)

# unit_value KEY: the unit's KEY= line with the instance's specifiers.
unit_value() {
    sed -n "s/^$1=//p" "$UNIT" | sed -e "s#%i#$instance#g" -e "s#%I#$name#g" \
        -e "s#/run/rdsctl#$RUNTIME#g" -e "s#@RDS_INSTALL_BINDIR@#$BUILD#g"
}
environment=$(unit_value Environment)
exec_start=$(unit_value ExecStart)
[[ $environment == "RDS_COM1=$pty RDS_COM2=none" ]] || e2e_fail "the unit's environment: $environment"
read -r -a argv <<<"${exec_start//\$RDSCTL_OPTIONS/}"
[ "${argv[0]}" = "$BUILD/rdsctl" ] || e2e_fail "the unit's ExecStart: $exec_start"
for ((i = 1; i < ${#argv[@]}; i++)); do
    [ "${argv[i - 1]}" = --control-group ] && argv[i]=$group
done
SOCKET="$RUNTIME/$instance.sock"
[[ " ${argv[*]} " == *" --headless --socket $SOCKET "* ]] || e2e_fail "the unit's ExecStart: $exec_start"

(cd / && exec env -i PATH=/usr/bin:/bin $environment "${argv[@]}" </dev/null 2>"$E2E_DIR/unit.log") &
HEADLESS_PID=$!
HEADLESS_LOG="$E2E_DIR/unit.log"
HEADLESS_SOCKET="$SOCKET"
wait_log "rdsctl: link up: the coder answers"
[ "$(command stat -c '%a %G' "$SOCKET")" = "660 $group" ] || headless_fail "the socket: $(command stat -c '%a %G' "$SOCKET")"
cmd 'LINK?'
grep -q "^LINK=coder answering" <<<"$CMD_OUT" || headless_fail "LINK?: $CMD_OUT"
polls=$(stat polls-link-state-1)
wait_stat polls-link-state-1 $((polls + 10))
headless_stop 0
[ -e "$SOCKET" ] && headless_fail "the socket is left behind"
echo "PASS"
