#!/bin/sh
# killer.sh [pid-file]
# Ends the running Veltranova instance without a window. Its process id lies
# in the pid file next to its lock socket in the user's lock folder
# (/tmp/veltranova-<uid>, or the folder VELTRANOVA_LOCK_DIR names); the
# program passes its path. Only a process
# that runs this very program (the veltranova beside this folder) is
# signalled: a stale pid file may name an unrelated process by now.
# TERM first, which the instance answers by quitting cleanly; KILL after 3 s.

pidfile=${1:-"${VELTRANOVA_LOCK_DIR:-/tmp/veltranova-$(id -u)}/veltranova_localInstanceServer_NoGui_$(id -u).pid"}
here=$(cd "$(dirname "$0")" && pwd -P) || exit 0
program=$(readlink -f "$here/../veltranova") || exit 0

[ -r "$pidfile" ] || exit 0
pid=$(head -n 1 "$pidfile" | tr -d '[:space:]')
case $pid in
    '' | *[!0-9]*) exit 0 ;;
esac
[ "$pid" -gt 1 ] || exit 0

# Also false once the process has ended (a zombie has no exe link).
runs_program() {
    exe=$(readlink "/proc/$pid/exe" 2>/dev/null) || return 1
    [ "$exe" = "$program" ] || [ "$exe" = "$program (deleted)" ]
}

runs_program || exit 0
kill -TERM "$pid" 2>/dev/null || exit 0

i=0
while [ "$i" -lt 30 ]; do
    runs_program || exit 0
    sleep 0.1
    i=$((i + 1))
done
runs_program && kill -KILL "$pid" 2>/dev/null
exit 0
