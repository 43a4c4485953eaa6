#!/usr/bin/env bash
# The app end to end at 0, 10,000 and 100,000 notes, each run beside a blank Qt Quick window
# started the same way, under a private Xvfb (Mesa). Prints each run's figures and a table
# of medians at the end. Usage: bench/appbench.sh BUILD_DIR [RUNS] (3 runs by default).
set -euo pipefail
build=$1 runs=${2:-3}
bin=$build/bench/bench_app
work=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
disp=":$((100 + RANDOM % 800))"
Xvfb "$disp" -screen 0 1280x1024x24 >/dev/null 2>&1 & xvfb=$!
for _ in $(seq 50); do xdpyinfo -display "$disp" >/dev/null 2>&1 && break; sleep 0.1; done
export DISPLAY=$disp QT_QPA_PLATFORM=xcb HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data \
    XDG_CACHE_HOME=$work/cache QT_LOGGING_RULES='*.debug=false;qt.*=false'

# One measured start: "exec" is stamped just before the process replaces the shell.
run() { (export BENCH_EXEC_NS=$(date +%s%N); exec "$bin" "$@") 2>/dev/null; }

for n in 0 10000 100000; do
    "$bin" make "$n" "$work/notes-$n.sqlite3" >"$work/json-$n"
done
for r in $(seq "$runs"); do
    run blank >"$work/blank-$r"
    for n in 0 10000 100000; do
        run app "$work/notes-$n.sqlite3" "$n" >"$work/app-$n-$r"
        echo "run $r, $n notes: $(tr '\n' ' ' <"$work/app-$n-$r")"
    done
    echo "run $r, blank: $(tr '\n' ' ' <"$work/blank-$r")"
done

median() { sort -n | awk '{a[NR]=$1} END {print (NR ? a[int((NR+1)/2)] : "-")}'; }
figure() { grep -h "^$1 " "${@:2}" | awk '{print $2}' | median; }
echo
echo "medians of $runs runs (ms; memory in MB); ratios are to the blank window and to the app at 0 notes"
printf '%-22s %10s %10s %10s %10s %14s %14s\n' what blank "0 notes" 10k 100k "100k/0 notes" "100k/blank"
for f in first_frame_ms all_loaded_ms keystroke_extend_ms keystroke_full_ms save_first_ms save_later_ms scroll_frame_ms peak_mb; do
    b=$(figure "$f" "$work"/blank-*)
    a0=$(figure "$f" "$work"/app-0-*)
    a1=$(figure "$f" "$work"/app-10000-*)
    a2=$(figure "$f" "$work"/app-100000-*)
    printf '%-22s %10s %10s %10s %10s %14s %14s\n' "$f" "$b" "$a0" "$a1" "$a2" \
        "$(awk -v x="$a2" -v y="$a0" 'BEGIN {printf (y > 0 ? "%.2fx" : "-"), x / y}')" \
        "$(awk -v x="$a2" -v y="$b" 'BEGIN {printf (y > 0 ? "%.2fx" : "-"), x / y}')"
done
echo "notes' JSON at 100k: $(awk '{print $2}' "$work/json-100000") MB (peak memory target: 100k - 0 notes <= 3x this)"

# The 20 MB Done: one note with a 20 MB body opened, edited and saved while the window is
# asked for a frame after every frame; the longest time without a frame, and Done to saved.
done_case() {
    "$bin" makelong "$work/long.sqlite3"
    for r in $(seq "$runs"); do
        cp "$work/long.sqlite3" "$work/done.sqlite3"
        rm -f "$work/done.sqlite3-wal" "$work/done.sqlite3-shm"
        run done "$work/done.sqlite3" >"$work/done-$r"
        echo "run $r, 20 MB Done: $(tr '\n' ' ' <"$work/done-$r")"
    done
    echo "20 MB Done, medians of $runs runs: longest stall $(figure done_stall_ms "$work"/done-*) ms," \
        "Done to saved $(figure done_saved_ms "$work"/done-*) ms (stall target: about 100 ms)"
}
done_case
