#!/usr/bin/env bash
# The app end to end at 0, 10,000, 100,000 and 1,000,000 notes, each run beside a blank Qt Quick
# window started the same way, under a private Xvfb (Mesa). Prints each run's figures and a
# table of medians at the end. Usage: bench/appbench.sh BUILD_DIR [RUNS] (3 runs by default).
# BENCH_COUNTS="0 10000 100000" picks other note counts (the first is the base of the ratios,
# the last two are compared). BENCH_BASELINE=/path/to/another/bench_app runs that build too,
# on the same files in the same runs, and adds its medians and the ratio to them.
# BENCH_HISTORY="DELETED VERSIONS" (default "10000 100000") also runs the app on the
# BENCH_HISTORY_NOTES (default 100000) notes with that many notes in Recently Deleted and
# earlier versions beside them, and compares it with the same notes alone and with the first
# count; BENCH_HISTORY="" leaves it out.
set -euo pipefail
build=$1 runs=${2:-3}
bin=$build/bench/bench_app
baseline=${BENCH_BASELINE:-}
read -r -a counts <<<"${BENCH_COUNTS:-0 10000 100000 1000000}"
history=${BENCH_HISTORY-10000 100000} history_notes=${BENCH_HISTORY_NOTES:-100000}
cases=("${counts[@]}")
[ -n "$history" ] && cases+=("${history_notes}h")
work=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
disp=":$((100 + RANDOM % 800))"
Xvfb "$disp" -screen 0 1280x1024x24 >/dev/null 2>&1 & xvfb=$!
for _ in $(seq 50); do xdpyinfo -display "$disp" >/dev/null 2>&1 && break; sleep 0.1; done
export DISPLAY=$disp QT_QPA_PLATFORM=xcb HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data \
    XDG_CACHE_HOME=$work/cache QT_LOGGING_RULES='*.debug=false;qt.*=false'

# One measured start of build $1: "exec" is stamped just before the process replaces the shell.
run() { (export BENCH_EXEC_NS=$(date +%s%N); exec "$@") 2>/dev/null; }

for n in "${counts[@]}"; do
    BENCH_HISTORY='' "$bin" make "$n" "$work/notes-$n.sqlite3" >"$work/json-$n"
done
if [ -n "$history" ]; then
    BENCH_HISTORY=$history "$bin" make "$history_notes" "$work/notes-${history_notes}h.sqlite3" >"$work/json-${history_notes}h"
fi
for r in $(seq "$runs"); do
    run "$bin" blank >"$work/blank-$r"
    for c in "${cases[@]}"; do
        n=$c
        [ "${c%h}" != "$c" ] && n=${c%h}
        # Each build gets a fresh copy: a run leaves the file as it was made, but not its WAL.
        with=""
        [ "$c" != "$n" ] && with=" with history ($history)"
        if [ -n "$baseline" ]; then
            cp "$work/notes-$c.sqlite3" "$work/run.sqlite3"
            run "$baseline" app "$work/run.sqlite3" "$n" >"$work/base-$c-$r"
            echo "run $r, $n notes$with, baseline: $(tr '\n' ' ' <"$work/base-$c-$r")"
        fi
        cp "$work/notes-$c.sqlite3" "$work/run.sqlite3"
        run "$bin" app "$work/run.sqlite3" "$n" >"$work/app-$c-$r"
        echo "run $r, $n notes$with: $(tr '\n' ' ' <"$work/app-$c-$r")"
    done
    echo "run $r, blank: $(tr '\n' ' ' <"$work/blank-$r")"
done
rm -f "$work"/run.sqlite3*

median() { sort -n | awk '{a[NR]=$1} END {print (NR ? a[int((NR+1)/2)] : "-")}'; }
figure() { grep -h "^$1 " "${@:2}" | awk '{print $2}' | median; }
ratio() { awk -v x="$1" -v y="$2" 'BEGIN {printf (y > 0 ? "%.2fx" : "-"), x / y}'; }
label() { case $1 in 1000000) echo 1M ;; 100000) echo 100k ;; 10000) echo 10k ;; *) echo "$1 notes" ;; esac; }
first=${counts[0]} k=${#counts[@]}
last=${counts[k - 1]} prev=${counts[$((k > 1 ? k - 2 : 0))]}
echo
echo "medians of $runs runs (ms; memory in MB); ratios are to the blank window, to the app at $(label "$first"),"
echo "and of the app at $(label "$last") to $(label "$prev")"
printf '%-22s %10s' what blank
for n in "${counts[@]}"; do printf ' %10s' "$(label "$n")"; done
printf ' %14s %14s %14s\n' "$(label "$last")/$(label "$first")" "$(label "$last")/blank" "$(label "$last")/$(label "$prev")"
for f in first_frame_ms all_loaded_ms rest_loaded_ms rest_loaded_cpu_ms after_load_stall_ms keystroke_extend_ms keystroke_full_ms \
    save_first_ms save_later_ms scroll_frame_ms peak_mb; do
    b=$(figure "$f" "$work"/blank-*)
    printf '%-22s %10s' "$f" "$b"
    for n in "${counts[@]}"; do printf ' %10s' "$(figure "$f" "$work"/app-"$n"-*)"; done
    a0=$(figure "$f" "$work"/app-"$first"-*) al=$(figure "$f" "$work"/app-"$last"-*) ap=$(figure "$f" "$work"/app-"$prev"-*)
    printf ' %14s %14s %14s\n' "$(ratio "$al" "$a0")" "$(ratio "$al" "$b")" "$(ratio "$al" "$ap")"
done
if [ -n "$baseline" ]; then
    echo
    echo "this build against the baseline (medians; ratio this / baseline)"
    for f in first_frame_ms all_loaded_ms rest_loaded_ms rest_loaded_cpu_ms keystroke_full_ms save_first_ms peak_mb; do
        for n in "${counts[@]}"; do
            a=$(figure "$f" "$work"/app-"$n"-*) o=$(figure "$f" "$work"/base-"$n"-*)
            printf '%-22s %10s  baseline %10s  this %10s  %8s\n' "$f" "$(label "$n")" "$o" "$a" "$(ratio "$a" "$o")"
        done
    done
    for f in rest_loaded_ms rest_loaded_cpu_ms; do
        o=$(ratio "$(figure "$f" "$work"/base-"$last"-*)" "$(figure "$f" "$work"/base-"$prev"-*)")
        a=$(ratio "$(figure "$f" "$work"/app-"$last"-*)" "$(figure "$f" "$work"/app-"$prev"-*)")
        echo "$f $(label "$last")/$(label "$prev"): baseline $o, this $a"
    done
fi
echo "notes' JSON at $(label "$prev"): $(awk '{print $2}' "$work/json-$prev") MB (peak memory target: 100k - 0 notes <= 3x this)"

# The same notes with Recently Deleted and earlier versions beside them: what they add.
if [ -n "$history" ]; then
    h=${history_notes}h
    have_plain=$(printf '%s\n' "${counts[@]}" | grep -cx "$history_notes" || true)
    echo
    echo "$(label "$history_notes") with history (deleted notes, versions: $history), medians of $runs runs;"
    echo "ratios to the same notes without history and to the app at $(label "$first")"
    printf '%-22s %12s %12s %14s %14s\n' what "$(label "$history_notes")" "+history" "/without" "/$(label "$first")"
    for f in first_frame_ms all_loaded_ms rest_loaded_ms rest_loaded_cpu_ms after_load_stall_ms keystroke_extend_ms keystroke_full_ms \
        save_first_ms save_later_ms delete_first_ms delete_later_ms edit_first_ms edit_later_ms scroll_frame_ms peak_mb; do
        a=$(figure "$f" "$work"/app-"$h"-*) a0=$(figure "$f" "$work"/app-"$first"-*) p=-
        [ "$have_plain" -gt 0 ] && p=$(figure "$f" "$work"/app-"$history_notes"-*)
        printf '%-22s %12s %12s %14s %14s\n' "$f" "$p" "$a" "$(ratio "$a" "$p")" "$(ratio "$a" "$a0")"
    done
    json=$(awk '{print $2}' "$work/json-$h")
    echo "start to first card, $(label "$history_notes")+history / $(label "$first"):" \
        "$(ratio "$(figure first_frame_ms "$work"/app-"$h"-*)" "$(figure first_frame_ms "$work"/app-"$first"-*)") (target <= 1.5x)"
    echo "peak memory, $(label "$history_notes")+history - $(label "$first"), to the notes' JSON ($json MB):" \
        "$(awk -v a="$(figure peak_mb "$work"/app-"$h"-*)" -v b="$(figure peak_mb "$work"/app-"$first"-*)" -v j="$json" \
            'BEGIN {printf (j > 0 ? "%.2fx" : "-"), (a - b) / j}') (target <= 3x)"
    if [ -n "$baseline" ]; then
        for f in first_frame_ms all_loaded_ms peak_mb; do
            a=$(figure "$f" "$work"/app-"$h"-*) o=$(figure "$f" "$work"/base-"$h"-*)
            printf '%-22s %10s  baseline %10s  this %10s  %8s\n' "$f" "$(label "$history_notes")+history" "$o" "$a" "$(ratio "$a" "$o")"
        done
    fi
fi

# The 20 MB Done: one note with a 20 MB body opened, edited and saved while the window is
# asked for a frame after every frame; the longest time without a frame, and Done to saved.
done_case() {
    "$bin" makelong "$work/long.sqlite3"
    for r in $(seq "$runs"); do
        cp "$work/long.sqlite3" "$work/done.sqlite3"
        rm -f "$work/done.sqlite3-wal" "$work/done.sqlite3-shm"
        run "$bin" done "$work/done.sqlite3" >"$work/done-$r"
        echo "run $r, 20 MB Done: $(tr '\n' ' ' <"$work/done-$r")"
    done
    echo "20 MB Done, medians of $runs runs: longest stall $(figure done_stall_ms "$work"/done-*) ms," \
        "Done to saved $(figure done_saved_ms "$work"/done-*) ms (stall target: about 100 ms)"
}
done_case
