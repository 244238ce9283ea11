#!/usr/bin/env python3
"""Writes a one-page PDF whose page draws the given content stream.

    make_pdf.py <out.pdf> <width> <height> <content stream>
"""
import sys

out, width, height, content = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
objects = ["<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %s %s] /Contents 4 0 R /Resources << >> >>" % (width, height),
           "<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content)]
pdf, offsets = "%PDF-1.4\n", []
for i, body in enumerate(objects):
    offsets.append(len(pdf))
    pdf += "%d 0 obj\n%s\nendobj\n" % (i + 1, body)
xref = len(pdf)
pdf += "xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1) + "".join("%010d 00000 n \n" % o for o in offsets)
pdf += "trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
with open(out, "w") as f:
    f.write(pdf)
