#!/usr/bin/env bash
# The thumbnail view in the real window (WebKitGTK under Xvfb): a PDF's first
# page and a 3D model are rendered in the page (pdf.js with its worker, WebGL
# in three.js) and stored in the thumbnail cache; a screenshot is left for people.
#   tiles_window.sh <executable> <screenshot folder>
set -uo pipefail

. "$(dirname "$0")/../../scripts/private_display.sh"
in_private_display "$0" "$@"

exe=$2
shots=$3
mkdir -p "$shots"
docs=$XDG_RUNTIME_DIR/docs
mkdir -p "$docs"
python3 - "$docs" <<'PY'
import os, sys
out = sys.argv[1]
content = "0 0.6 0 rg 20 20 160 60 re f"
objects = ["<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R /Resources << >> >>",
           "<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content)]
pdf, offsets = "%PDF-1.4\n", []
for i, body in enumerate(objects):
    offsets.append(len(pdf))
    pdf += "%d 0 obj\n%s\nendobj\n" % (i + 1, body)
xref = len(pdf)
pdf += "xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1) + "".join("%010d 00000 n \n" % o for o in offsets)
pdf += "trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
open(os.path.join(out, "doc.pdf"), "w").write(pdf)
cube = ["v 0 0 0", "v 1 0 0", "v 1 1 0", "v 0 1 0", "v 0 0 1", "v 1 0 1", "v 1 1 1", "v 0 1 1",
        "f 1 2 3 4", "f 5 8 7 6", "f 1 5 6 2", "f 2 6 7 3", "f 3 7 8 4", "f 5 1 4 8"]
open(os.path.join(out, "cube.obj"), "w").write("\n".join(cube) + "\n")
PY

start_window "$exe" "/l=$docs"

status=0
fail() { echo "tiles window: $1"; status=1; }
wait_for 'command list_dir from main' 60 || fail "the folder was never listed"
# The thumbnail view (Ctrl+3), typed into the window.
win=$(xdotool search --sync --onlyvisible --pid "$pid" | head -1)
close_welcome_tour "$win" || fail "the welcome tour of the first start did not show and close"
sleep 1
xdotool windowfocus --sync "$win" key --window "$win" ctrl+3 || fail "no key reached the window"
puts() { grep -c 'command thumb_put from main' "$log"; }
for _ in $(seq 1 600); do
  [ "$(puts)" -ge 2 ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
[ "$(puts)" -ge 2 ] || fail "the PDF and model tiles did not both draw ($(puts) pictures stored)"
stored=$(find "$XDG_CACHE_HOME/com.brindlemoss.app/thumbs" -name '*.png' | wc -l)
[ "$stored" -eq 2 ] || fail "the thumbnail cache holds $stored pictures, not 2"
sleep 1
import -window root "$shots/tiles-window.png" || fail "no screenshot"
stop_window
[ $status -eq 0 ] || cat "$log"
exit $status
