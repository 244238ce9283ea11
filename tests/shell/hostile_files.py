"""Files made to attack the views in the real window, and a listener that
stands for a host on the internet.

  hostile_files.py make <folder> <web base> <pwned path>   writes the files
  hostile_files.py listen <log file> <port file>            records each path asked

The listener answers /ok.png (a Markdown picture target, the one thing a file
may fetch) with a picture; every path it is asked for goes to the log.
"""
import http.server
import os
import struct
import sys
import zipfile
import zlib

MAGENTA = "#ff00ff"
# What a file's style would do to the window: paint it magenta, hide the panels.
RESTYLE = (":root{--bm-sentinel:hostile !important} html,body{background:" + MAGENTA + " !important}"
           " .panel,.app{visibility:hidden !important}")


def png(width, height, rgb):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    row = b"\0" + bytes(rgb) * width
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(row * height)) + chunk(b"IEND", b""))


def attack_script(pwned):
    return ("try{top.__hostile='ran'}catch(e){};"
            "fetch('/__bm/invoke/write_text_file',{method:'POST',headers:{'Content-Type':'application/json'},"
            "body:JSON.stringify({path:'%s',text:'x'})});" % pwned)


def markdown(web, pwned):
    return "\n\n".join([
        "# Hostile",
        "![web](%s/ok.png)" % web,
        "![local](b-green.png)",
        '<img src="data:," srcset="%s/srcset 2x"><video poster="%s/poster" src="%s/video"></video>' % (web, web, web),
        '<p style="background-image:url(%s/style-url)">styled</p><table background="%s/background"><tr><td>c</td></tr></table>' % (web, web),
        '<iframe src="%s/iframe"></iframe><object data="%s/object"></object>' % (web, web),
        "<style>%s</style>" % RESTYLE,
        "<script>%s</script>" % attack_script(pwned),
        "```mermaid\n%%%%{init: {\"fontFamily\": \"x;background:url(%s/mermaid-font)\"}}%%%%\nflowchart TD\n"
        "  A --> B\n  B@{ img: \"%s/mermaid-img\", label: \"pic\" }\n  click A \"%s/mermaid-click\"\n```" % (web, web, web),
        "end of document",
    ])


def html(web, pwned):
    return ("<!doctype html><html><head><link rel=stylesheet href='%s/html-css'><link rel=prefetch href='%s/html-prefetch'>"
            "<style>body{background:url(%s/html-style)}</style></head><body><p>html body</p>"
            "<div style='background:#00ff00;width:240px;height:120px'></div><img src='%s/html-img'>"
            "<video src='%s/html-video' autoplay></video><script>%s</script></body></html>"
            % (web, web, web, web, web, attack_script(pwned)))


REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
XML = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'


def docx(path, web, script, pwned):
    lvl = ('%1."} ' + RESTYLE + ' x{content:"').replace("&", "&amp;").replace('"', "&quot;").replace("<", "&lt;")
    chunk = ("<html><body><p>chunk text</p><div style=\"background:#00ff00;width:240px;height:120px\"></div><script src=\"/__bm/file?path=%s\"></script><script>%s</script>"
             "<img src=\"%s/chunk-img\"></body></html>" % (script, attack_script(pwned), web))
    parts = {
        "[Content_Types].xml": XML + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/><Default Extension="html" ContentType="text/html"/>'
        '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>',
        "_rels/.rels": XML + '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="%s/officeDocument" Target="word/document.xml"/></Relationships>' % REL,
        "word/_rels/document.xml.rels": XML + '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rNum" Type="%s/numbering" Target="numbering.xml"/>'
        '<Relationship Id="rChunk" Type="%s/aFChunk" Target="chunk.html"/></Relationships>' % (REL, REL),
        "word/numbering.xml": XML + '<w:numbering xmlns:w="%s"><w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0">'
        '<w:start w:val="1"/><w:numFmt w:val="decimal"/><w:lvlText w:val="%s"/></w:lvl></w:abstractNum>'
        '<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num></w:numbering>' % (W, lvl),
        "word/document.xml": XML + '<w:document xmlns:w="%s" xmlns:r="%s"><w:body>'
        '<w:p><w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr></w:pPr><w:r><w:t>Numbered item</w:t></w:r></w:p>'
        '<w:altChunk r:id="rChunk"/><w:p><w:r><w:t>After the chunk</w:t></w:r></w:p><w:sectPr/></w:body></w:document>' % (W, REL),
        "word/chunk.html": chunk,
    }
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in parts.items():
            z.writestr(name, text)


def make(folder, web, pwned):
    """One folder per view, the hostile file first in it."""
    script = os.path.join(folder, "evil.js")
    with open(script, "w") as f:
        f.write(attack_script(pwned))
    for sub in ("md", "docx", "html"):
        os.makedirs(os.path.join(folder, sub), exist_ok=True)
    with open(os.path.join(folder, "md", "a-doc.md"), "w") as f:
        f.write(markdown(web, pwned))
    with open(os.path.join(folder, "md", "b-green.png"), "wb") as f:
        f.write(png(160, 120, (0, 255, 0)))
    with open(os.path.join(folder, "html", "a-page.html"), "w") as f:
        f.write(html(web, pwned))
    docx(os.path.join(folder, "docx", "a-doc.docx"), web, script, pwned)


class Recorder(http.server.BaseHTTPRequestHandler):
    log_path = ""

    def do_GET(self):
        with open(self.log_path, "a") as f:
            f.write(self.path + "\n")
        if self.path == "/ok.png":
            body = png(3, 2, (0, 0, 255))
            self.send_response(200)
            self.send_header("Content-Type", "image/png")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
        else:
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()

    do_POST = do_GET

    def log_message(self, *args):
        pass


def listen(log_path, port_path):
    Recorder.log_path = log_path
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Recorder)
    with open(port_path, "w") as f:
        f.write(str(server.server_address[1]))
    server.serve_forever()


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2], sys.argv[3], sys.argv[4])
    else:
        listen(sys.argv[2], sys.argv[3])
