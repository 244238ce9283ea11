#!/usr/bin/env python3
"""Writes a one-page PDF whose page draws the given content stream; as a
module, `pdf(contents, width, height)` gives a PDF of one page per content
stream.

    make_pdf.py <out.pdf> <width> <height> <content stream>
"""
import sys


def pdf(contents, width, height):
    """The bytes of a PDF whose pages (width x height points) draw `contents`, one stream a page."""
    objects = ["<< /Type /Catalog /Pages 2 0 R >>",
               "<< /Type /Pages /Kids [%s] /Count %d >>" % (" ".join("%d 0 R" % (3 + 2 * i) for i in range(len(contents))),
                                                            len(contents))]
    for i, content in enumerate(contents):
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %s %s] /Contents %d 0 R /Resources << >> >>"
                       % (width, height, 4 + 2 * i))
        objects.append("<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content))
    out, offsets = "%PDF-1.4\n", []
    for i, body in enumerate(objects):
        offsets.append(len(out))
        out += "%d 0 obj\n%s\nendobj\n" % (i + 1, body)
    xref = len(out)
    out += "xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1) + "".join("%010d 00000 n \n" % o for o in offsets)
    out += "trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return out.encode("latin-1")


if __name__ == "__main__":
    out, width, height, content = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
    with open(out, "wb") as f:
        f.write(pdf([content], width, height))
