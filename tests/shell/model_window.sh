#!/usr/bin/env bash
# The 3D view in the real window (WebKitGTK under Xvfb), opened with F3 as a
# user would: an OBJ cube in solid mode is drawn with shading (its faces in
# distinct greys, not washed out to near-white), and a glTF file whose
# pictures lie on a web server (a listener on loopback) is drawn without a
# single request reaching that server.
#   model_window.sh <executable> <screenshot folder>
set -uo pipefail

. "$(dirname "$0")/../../scripts/private_display.sh"
in_private_display "$0" "$@"

exe=$2
shots=$3
mkdir -p "$shots"
docs=$XDG_RUNTIME_DIR/models
hits=$XDG_RUNTIME_DIR/web-hits.log
mkdir -p "$docs"
: >"$hits"

# The stand-in web server: notes each request's path, answers 404.
python3 - "$hits" <<'PY' &
import http.server, sys
class Note(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open(sys.argv[1], "a") as f:
            f.write(self.path + "\n")
        self.send_response(404)
        self.end_headers()
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0), Note)
with open(sys.argv[1] + ".port", "w") as f:
    f.write(str(server.server_address[1]))
server.serve_forever()
PY
web_pid=$!
for _ in $(seq 1 50); do [ -s "$hits.port" ] && break; sleep 0.1; done
address="http://127.0.0.1:$(cat "$hits.port")"

python3 - "$docs" "$address" <<'PY'
import base64, json, os, struct, sys
out, address = sys.argv[1], sys.argv[2]
cube = ["v 0 0 0", "v 1 0 0", "v 1 1 0", "v 0 1 0", "v 0 0 1", "v 1 0 1", "v 1 1 1", "v 0 1 1",
        "f 1 2 3 4", "f 5 8 7 6", "f 1 5 6 2", "f 2 6 7 3", "f 3 7 8 4", "f 5 1 4 8"]
open(os.path.join(out, "cube.obj"), "w").write("\n".join(cube) + "\n")
data = struct.pack("<15f", 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0)
gltf = {
    "asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0}],
    "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "TEXCOORD_0": 1}, "material": 0}]}],
    "materials": [{"pbrMetallicRoughness": {"baseColorTexture": {"index": 0}}}],
    "textures": [{"source": 0}], "images": [{"uri": address + "/gltf-texture.png"}],
    "buffers": [{"byteLength": 60, "uri": "data:application/octet-stream;base64," + base64.b64encode(data).decode()}],
    "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 24}],
    "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
                  {"bufferView": 1, "componentType": 5126, "count": 3, "type": "VEC2"}],
}
open(os.path.join(out, "hostile.gltf"), "w").write(json.dumps(gltf))
PY

start_window "$exe" "/l=$docs"

status=0
fail() {
  echo "model window: $1"
  import -window root "$shots/model-window-failure.png" 2>/dev/null
  status=1
}
done_with() {
  stop_window
  kill "$web_pid" 2>/dev/null
  wait "$web_pid" 2>/dev/null
  [ $status -eq 0 ] || { echo "--- shell log"; tail -60 "$log"; }
  exit $status
}

# Reads the middle of the window from a screenshot and says how the model is
# drawn there: "<model pixels> <darkest tenth> <median> <brightest tenth>"
# (luminance 0-255 of the pixels that differ from the background).
shade_report() {
  import -window root -crop "$((WIDTH / 2))x$((HEIGHT / 2))+$((X + WIDTH / 4))+$((Y + HEIGHT / 4))" ppm:- 2>/dev/null | python3 -c '
import sys
raw = sys.stdin.buffer.read()
parts, at = [], 0
while len(parts) < 4:
    while raw[at:at + 1].isspace(): at += 1
    end = at
    while not raw[end:end + 1].isspace(): end += 1
    parts.append(raw[at:end]); at = end
at += 1
w, h = int(parts[1]), int(parts[2])
px = raw[at:at + w * h * 3]
corner = px[0:3]
lum = []
for i in range(0, len(px), 3):
    p = px[i:i + 3]
    if max(abs(p[k] - corner[k]) for k in range(3)) > 12:
        lum.append(round(0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2]))
lum.sort()
n = len(lum)
print(n, lum[n // 10] if n else 0, lum[n // 2] if n else 0, lum[n * 9 // 10] if n else 0)
'
}

wait_for 'command list_dir from main' 60 || { fail "the folder was never listed"; done_with; }
main=$(xdotool search --sync --onlyvisible --pid "$pid" | head -1)
close_welcome_tour "$main" || fail "the welcome tour of the first start did not show and close"
eval "$(xdotool getwindowgeometry --shell "$main")"  # X Y WIDTH HEIGHT of the main window
sleep 1
name_x=$((X + 310))
row_y() { echo $((Y + 222 + ($1 - 1) * 26)); }

# ---- an OBJ cube in solid mode is shaded ------------------------------------------------------

xdotool windowfocus --sync "$main"
xdotool mousemove "$name_x" "$(row_y 1)" click 1
sleep 0.3
xdotool key F3
wait_for 'command gpu_present from main' 30 || fail "the model view never asked whether a graphics processor draws"
shaded=""
for _ in $(seq 1 90); do
  read -r count dark median bright <<<"$(shade_report)"
  # Drawn, with its faces in distinct greys and not washed out towards white.
  if [ "${count:-0}" -gt 2000 ] && [ "$median" -lt 225 ] && [ $((bright - dark)) -ge 20 ]; then shaded=yes; break; fi
  sleep 1
done
import -window root "$shots/model-window-solid.png"
[ -n "$shaded" ] || fail "the solid cube is not shaded (model pixels $count, luminance tenth/median/ninetieth $dark/$median/$bright)"
xdotool key Escape
sleep 1

# ---- a glTF file's web pictures are never asked for -------------------------------------------

xdotool mousemove "$name_x" "$(row_y 2)" click 1
sleep 0.3
xdotool key F3
drawn=""
for _ in $(seq 1 90); do
  read -r count _ _ _ <<<"$(shade_report)"
  if [ "${count:-0}" -gt 500 ]; then drawn=yes; break; fi
  sleep 1
done
[ -n "$drawn" ] || fail "the glTF triangle was not drawn"
sleep 2
import -window root "$shots/model-window-gltf.png"
[ -s "$hits" ] && fail "the web server was asked for: $(tr '\n' ' ' <"$hits")"
done_with
