#!/usr/bin/python3
# A stand-in for `rclone rcd`: serves the remote-control address given with
# --rc-addr, answers only requests carrying the user name and password from
# RCLONE_RC_USER / RCLONE_RC_PASS, and logs its arguments and every request
# (one JSON line each) to the file named by RC_STAND_IN_LOG.
import base64
import http.server
import json
import os
import sys

log_path = os.environ["RC_STAND_IN_LOG"]
user = os.environ.get("RCLONE_RC_USER", "")
password = os.environ.get("RCLONE_RC_PASS", "")


def log(record):
    with open(log_path, "a") as f:
        f.write(json.dumps(record) + "\n")


log({"argv": sys.argv[1:], "user": user, "password": password, "pid": os.getpid()})
addr = sys.argv[sys.argv.index("--rc-addr") + 1]
host, port = addr.rsplit(":", 1)

ANSWERS = {
    "/err/text": (500, '{"error": "boom"}'),
    "/err/empty": (500, "{}"),
    "/err/number": (500, '{"error": 5}'),
    "/bad/json": (200, "not json"),
    "/bad/errjson": (500, "oops"),
}


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length).decode()
        expected = "Basic " + base64.b64encode(f"{user}:{password}".encode()).decode()
        authorised = self.headers.get("Authorization") == expected
        log({"path": self.path, "body": body, "authorised": authorised,
             "agent": self.headers.get("User-Agent"), "type": self.headers.get("Content-Type")})
        if not authorised:
            status, text = 401, '{"error": "unauthorised"}'
        elif self.path == "/rc/noop":
            status, text = 200, "{}"
        else:
            status, text = ANSWERS.get(self.path, (200, json.dumps({"echo": body})))
        data = text.encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)


http.server.HTTPServer((host, int(port)), Handler).serve_forever()
