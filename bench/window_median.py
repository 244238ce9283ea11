"""Reads the window benches' lines of one start each and prints one line with
the median of every step and of the answer's time, the spread of the total
and the highest peak of memory."""
import json
import statistics
import sys

runs = []
for line in sys.stdin:
    try:
        run = json.loads(line)
    except ValueError:
        continue
    if isinstance(run, dict) and "steps" in run:
        runs.append(run)
if not runs:
    print("window bench: no start drew the folder")
    sys.exit(1)


def median_of(values):
    values = [v for v in values if isinstance(v, (int, float))]
    return round(statistics.median(values), 1) if values else None


steps = {k: median_of([r["steps"].get(k) for r in runs]) for k in runs[0]["steps"] if k != "path"}
steps = {k: v for k, v in steps.items() if v is not None}
summary = {
    "window": "webkitgtk",
    "entries": runs[0].get("entries"),
    "starts": len(runs),
    "medianSteps": steps,
}
# Benches whose steps have no total (the tiles: cold and warm) show the medians alone.
totals = sorted(r["steps"]["total"] for r in runs if isinstance(r["steps"].get("total"), (int, float)))
if totals:
    summary["totalMs"] = {"min": totals[0], "median": median_of(totals), "max": totals[-1]}
# Folder loads: the whole listing drawn, beside its first rows (total).
completes = sorted(r["steps"]["complete"] for r in runs if isinstance(r["steps"].get("complete"), (int, float)))
if completes:
    summary["completeMs"] = {"min": completes[0], "median": median_of(completes), "max": completes[-1]}
# Starts of the window alone (window_start.sh) carry no folder's answer or memory.
if "answer" in runs[0]:
    summary["answerMs"] = median_of([r["answer"]["backEndMs"] for r in runs])
    summary["peakRssKb"] = max(r["peakRssKb"] for r in runs)
else:
    del summary["entries"]
print(json.dumps(summary, separators=(",", ":")))
