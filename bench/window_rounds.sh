# Sourced by the window benches: each starts the window afresh
# BM_WINDOW_ROUNDS times (5), since its times vary much from start to start.
#
#   window_rounds SCRIPT RUNS ARGS...   runs SCRIPT ARGS... once a round,
#                                       keeps each round's line in RUNS and
#                                       prints the median of every step.
window_rounds() {
  local script=$1 runs=$2 status=0 round
  shift 2
  for round in $(seq 1 "${BM_WINDOW_ROUNDS:-5}"); do
    BM_WINDOW_ROUND=$round bash "$script" "$@" | tee -a "$runs" >&2 || status=1
  done
  python3 "$(dirname "$script")/window_median.py" <"$runs" || status=1
  return $status
}
