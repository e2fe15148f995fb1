#!/usr/bin/env bash
# The command channel on TCP (--listen, --token-file) of a headless rdsctl
# on the built-in coder: bound to loopback when only a port is given; a
# client with the token is served, one with a wrong token or none at all is
# answered "ERR not authorised" and closed, and nothing it sent is done.
# Without a token file, or with one that others may read, the program does
# not start.
source "$(dirname "$0")/e2e.sh"
BUILD=$1
E2E_TIMEOUT=10
source "$(dirname "$0")/headless.sh"
trap 'headless_kill; e2e_cleanup' EXIT

TOKEN="$E2E_DIR/token"
(umask 077 && echo "e2e-token-0123456789abcdef" > "$TOKEN")
WRONG="$E2E_DIR/wrong"
(umask 077 && echo "e2e-token-0123456789abcdeX" > "$WRONG")

# Refused at start.
out=$(RDS_COM1=sim "$BUILD/rdsctl" --headless --no-socket --listen 0 2>&1 </dev/null)
[ $? = 2 ] || e2e_fail "--listen without --token-file did not end with status 2: $out"
chmod 644 "$WRONG"
out=$(RDS_COM1=sim "$BUILD/rdsctl" --headless --no-socket --listen 0 --token-file "$WRONG" 2>&1 </dev/null)
[ $? = 1 ] || e2e_fail "a token file others may read did not stop the program: $out"
grep -qF "readable by others" <<<"$out" || e2e_fail "said: $out"
chmod 600 "$WRONG"

# Port 0: the system picks one; the start line tells which.
RDS_COM1=sim headless_start rdsctl --no-socket --listen 0 --token-file "$TOKEN"
wait_log "rdsctl: link up: the coder answers"
address=$(sed -n 's/.*started; COM1: sim; TCP \([0-9.:]*\).*/\1/p' "$HEADLESS_LOG")
[[ $address == 127.0.0.1:* ]] || headless_fail "not on loopback: \"$address\""
port=${address#*:}

tcp_cmd() { CMD_OUT=$("$BUILD/rdsctl-cmd" --connect "$address" "$@" 2>&1); CMD_STATUS=$?; }

tcp_cmd --token-file "$TOKEN" 'PI=C201' 'PI?'
[ "$CMD_STATUS" = 0 ] || headless_fail "with the token: status $CMD_STATUS: $CMD_OUT"
expect_out "PI=C201"

tcp_cmd --token-file "$WRONG" 'PI=D001'
[ "$CMD_STATUS" = 2 ] || headless_fail "a wrong token: status $CMD_STATUS (expected 2, no connection): $CMD_OUT"
expect_out "rdsctl-cmd: ERR not authorised"

# No AUTH line at all: a plain connection that sends a command.
exec 3<>"/dev/tcp/127.0.0.1/$port" || headless_fail "cannot connect to $port"
printf 'PI=D002\nPI?\n' >&3
IFS= read -r -t 5 first <&3
IFS= read -r -t 5 more <&3
status=$?
exec 3<&-
[ "$first" = "ERR not authorised" ] || headless_fail "without AUTH: \"$first\""
[ "$status" != 0 ] || headless_fail "without AUTH the connection stayed open and answered \"$more\""

tcp_cmd --token-file "$TOKEN" 'PI?'
expect_out "PI=C201"   # neither refused client changed it
grep -qF "not authorised" "$HEADLESS_LOG" || headless_fail "the refusals are not in the log"
headless_stop 0
echo "PASS"
