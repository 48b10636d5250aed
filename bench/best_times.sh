# Sourced by the peer scripts. best_times RUNS TIMEFILE COMMAND...: runs the
# command RUNS times under /usr/bin/time and leaves the shortest wall time
# and the shortest CPU time (user + system), in ms, in $bestWall and
# $bestCpu. CPU time stays comparable on a busy machine.
best_times() {
    _runs=$1
    _timefile=$2
    shift 2
    bestWall=""
    bestCpu=""
    for _ in $(seq "$_runs"); do
        /usr/bin/time -f "%e %U %S" -o "$_timefile" "$@"
        read -r e u s <"$_timefile"
        wall=$(echo "$e" | awk '{printf "%d", $1 * 1000}')
        cpu=$(echo "$u $s" | awk '{printf "%d", ($1 + $2) * 1000}')
        if [ -z "$bestWall" ] || [ "$wall" -lt "$bestWall" ]; then bestWall=$wall; fi
        if [ -z "$bestCpu" ] || [ "$cpu" -lt "$bestCpu" ]; then bestCpu=$cpu; fi
    done
}
