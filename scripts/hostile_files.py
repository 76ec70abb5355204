#!/usr/bin/env python3
"""Builds hostile documents and folder traps into a folder, for scripts/hostile.

Every file is generated here (nothing is downloaded): compression bombs, deep nesting, huge
pictures in small files, long runs without separators, odd file names and folder traps, and
damaged copies of the sample documents.

    hostile_files.py OUT_FOLDER [--samples FOLDER] [--big]
"""
import argparse
import os
import random
import socket
import stat
import struct
import zipfile
import zlib


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def zip_parts(path, parts):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        for name, data in parts:
            z.writestr(name, data)


CONTENT_TYPES_DOCX = (b'<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/'
                      b'package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/>'
                      b'<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-'
                      b'officedocument.wordprocessingml.document.main+xml"/></Types>')
W = b'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'


def docx_bomb(path, megabytes):
    # One paragraph of a huge run of "a": compresses about a thousand to one.
    body = b"<w:document " + W + b"><w:body><w:p><w:r><w:t>"
    tail = b"</w:t></w:r></w:p></w:body></w:document>"
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr("[Content_Types].xml", CONTENT_TYPES_DOCX)
        with z.open("word/document.xml", "w", force_zip64=True) as f:
            f.write(body)
            chunk = b"a" * (1 << 20)
            for _ in range(megabytes):
                f.write(chunk)
            f.write(tail)


def docx_many_parts(path, parts, megabytes):
    # Headers of blank space that compress to nothing: every part stays under its own cap, together
    # they inflate to gigabytes.
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr("[Content_Types].xml", CONTENT_TYPES_DOCX)
        z.writestr("word/document.xml", b"<w:document " + W + b"><w:body><w:p><w:r><w:t>body</w:t></w:r></w:p>"
                   b"</w:body></w:document>")
        for number in range(1, parts + 1):
            with z.open("word/header%d.xml" % number, "w", force_zip64=True) as f:
                f.write(b"<w:hdr " + W + b"><w:p><w:r><w:t>header</w:t></w:r></w:p>")
                chunk = b" " * (1 << 20)
                for _ in range(megabytes):
                    f.write(chunk)
                f.write(b"</w:hdr>")


def docx_deep(path, depth):
    inner = b"<w:p><w:r><w:t>x</w:t></w:r></w:p>"
    xml = b"<w:document " + W + b"><w:body>" + b"<w:tbl><w:tr><w:tc>" * depth + inner + \
        b"</w:tc></w:tr></w:tbl>" * depth + b"</w:body></w:document>"
    zip_parts(path, [("[Content_Types].xml", CONTENT_TYPES_DOCX), ("word/document.xml", xml)])


XLSX_TYPES = (b'<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/'
              b'content-types"><Default Extension="xml" ContentType="application/xml"/><Default Extension="rels" '
              b'ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Override PartName="/xl/'
              b'workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
              b'<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-'
              b'officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/sharedStrings.xml" ContentType='
              b'"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>')
XLSX_RELS = (b'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/'
             b'2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
             b'relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>')
XLSX_WB = (b'<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/'
           b'main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="'
           b'Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>')
XLSX_WB_RELS = (b'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/'
                b'2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
                b'relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.'
                b'openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>'
                b'</Relationships>')
SS_NS = b'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'


def xlsx(path, rows_xml, shared=b"", stream_shared_megabytes=0):
    sheet = b'<?xml version="1.0" encoding="UTF-8"?><worksheet ' + SS_NS + b"><sheetData>" + rows_xml + \
        b"</sheetData></worksheet>"
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr("[Content_Types].xml", XLSX_TYPES)
        z.writestr("_rels/.rels", XLSX_RELS)
        z.writestr("xl/workbook.xml", XLSX_WB)
        z.writestr("xl/_rels/workbook.xml.rels", XLSX_WB_RELS)
        z.writestr("xl/worksheets/sheet1.xml", sheet)
        with z.open("xl/sharedStrings.xml", "w", force_zip64=True) as f:
            f.write(b"<sst " + SS_NS + b">" + shared)
            item = b"<si><t>" + b"x" * 1000 + b"</t></si>"
            for _ in range(stream_shared_megabytes * 1000):
                f.write(item)
            f.write(b"</sst>")


def sparse_xlsx(path):
    rows = b"".join(('<row r="%d"><c r="A%d" t="inlineStr"><is><t>ИНН 770708389%d</t></is></c></row>'
                     % (i, i, i % 10)).encode("utf-8") for i in range(1, 15))
    rows += b'<row r="5000"><c r="XFD5000"><v>1</v></c></row>'
    xlsx(path, rows)


def deep_rtf(path, depth):
    write(path, b"{\\rtf1\\ansi " + b"{" * depth + b"text" + b"}" * depth + b"}")


def pdf(objects, trailer_root=1):
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, trailer_root, xref)
    return bytes(out)


def deep_pdf(path, depth):
    # Catalog, then a chain of page-tree nodes each holding the next, then one page.
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>"]
    for level in range(depth):
        number = 2 + level
        objects.append(b"<< /Type /Pages /Kids [%d 0 R] /Count 1 >>" % (number + 1))
    page = 2 + depth
    objects.append(b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792] >>" % (page - 1))
    write(path, pdf(objects))


def looping_pdf(path):
    # A page tree whose node lists itself among its kids.
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [2 0 R 3 0 R] /Count 2 >>",
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"]
    write(path, pdf(objects))


def png(path, width, height):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", width, height, 1, 0, 0, 0, 0)  # 1-bit grey
    row = b"\x00" + b"\xff" * ((width + 7) // 8)
    compressor = zlib.compressobj(9)
    data = bytearray()
    for _ in range(height):
        data += compressor.compress(row)
    data += compressor.flush()
    write(path, b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", bytes(data)) + chunk(b"IEND", b""))


def tiff(path, pages, width=2480, height=3508):
    # Blank 1-bit pages, each one deflate-compressed strip.
    strip = zlib.compress(b"\x00" * (((width + 7) // 8) * height), 9)
    out = bytearray(b"II*\x00")
    first_ifd_at = len(out)
    out += b"\x00\x00\x00\x00"
    previous_link = first_ifd_at
    for _ in range(pages):
        strip_at = len(out)
        out += strip
        if len(out) % 2:
            out += b"\x00"
        ifd_at = len(out)
        struct.pack_into("<I", out, previous_link, ifd_at)
        entries = [(256, 4, 1, width), (257, 4, 1, height), (258, 3, 1, 1), (259, 3, 1, 8), (262, 3, 1, 0),
                   (273, 4, 1, strip_at), (277, 3, 1, 1), (278, 4, 1, height), (279, 4, 1, len(strip))]
        out += struct.pack("<H", len(entries))
        for tag, kind, count, value in entries:
            out += struct.pack("<HHII", tag, kind, count, value) if kind == 4 else \
                struct.pack("<HHIHH", tag, kind, count, value, 0)
        previous_link = len(out)
        out += b"\x00\x00\x00\x00"
    write(path, bytes(out))


def damaged_copies(samples, out, count, rng):
    files = [os.path.join(samples, n) for n in sorted(os.listdir(samples))
             if os.path.isfile(os.path.join(samples, n))]
    made = 0
    for path in files:
        with open(path, "rb") as f:
            data = f.read()
        if not data:
            continue
        name, extension = os.path.splitext(os.path.basename(path))
        for i in range(count):
            damaged = bytearray(data)
            if i % 2 == 0:
                damaged = damaged[:rng.randrange(1, len(damaged))]
            else:
                for _ in range(1 + len(damaged) // 500):
                    position = rng.randrange(len(damaged))
                    damaged[position] ^= 1 << rng.randrange(8)
            write(os.path.join(out, "damaged_%s_%d%s" % (name, i, extension)), bytes(damaged))
            made += 1
    return made


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--samples")
    parser.add_argument("--big", action="store_true", help="the 500 MB CSV and 2 GB bombs")
    args = parser.parse_args()
    out = args.out
    os.makedirs(out, exist_ok=True)
    rng = random.Random(7)

    docx_bomb(os.path.join(out, "bomb.docx"), 2048 if args.big else 600)
    docx_many_parts(os.path.join(out, "many_headers.docx"), 40 if args.big else 4, 200 if args.big else 100)
    docx_deep(os.path.join(out, "deep_tables.docx"), 50000)
    xlsx(os.path.join(out, "bomb_shared_strings.xlsx"), b'<row r="1"><c r="A1" t="s"><v>0</v></c></row>',
         stream_shared_megabytes=2048 if args.big else 600)
    sparse_xlsx(os.path.join(out, "sparse_xfd5000.xlsx"))
    deep_rtf(os.path.join(out, "deep.rtf"), 100000)
    deep_pdf(os.path.join(out, "deep_page_tree.pdf"), 100000)
    looping_pdf(os.path.join(out, "looping_page_tree.pdf"))
    png(os.path.join(out, "huge_40000.png"), 40000, 40000)
    tiff(os.path.join(out, "blank_300_pages.tiff"), 300)
    write(os.path.join(out, "run_of_letters.txt"), b"a" * (5 << 20))
    write(os.path.join(out, "run_of_digits.txt"), b"7" * (1 << 20))
    write(os.path.join(out, "run_of_dots.txt"), (b"a." * (1 << 19)))
    write(os.path.join(out, "deep.json.txt"), b"[" * 100000 + b"]" * 100000)
    csv_size = (500 if args.big else 100) << 20
    line = "Иванов Иван Иванович;7707083893;+7 (916) 123-45-67;ivanov@romashka.ru\n".encode("utf-8")
    with open(os.path.join(out, "large.csv"), "wb") as f:
        for _ in range(csv_size // len(line)):
            f.write(line)

    # Odd names: bytes that are not UTF-8, a backslash, a very long name, a line feed.
    text = "ИНН 7707083893, почта info@romashka.ru\n".encode("utf-8")
    write(os.path.join(out.encode(), b"not-utf8-\xff\xfe.txt"), text)
    write(os.path.join(out, "back\\slash.txt"), text)
    write(os.path.join(out, "x" * 250 + ".txt"), text)
    write(os.path.join(out, "line\nfeed.txt"), text)

    # Folder traps.
    traps = os.path.join(out, "traps")
    os.makedirs(traps, exist_ok=True)
    for name, target in (("loop_to_parent", ".."), ("loop_to_self", "."), ("zero.txt", "/dev/zero"),
                         ("urandom.txt", "/dev/urandom"), ("dangling.txt", "/nonexistent/file.txt")):
        link = os.path.join(traps, name)
        if not os.path.lexists(link):
            os.symlink(target, link)
    fifo = os.path.join(traps, "fifo.txt")
    if not os.path.exists(fifo):
        os.mkfifo(fifo)
    sock = os.path.join(traps, "socket.txt")
    if not os.path.exists(sock):
        s = socket.socket(socket.AF_UNIX)
        s.bind(sock)
        s.close()

    made = damaged_copies(args.samples, out, 20, rng) if args.samples else 0
    print("hostile files in %s (%d damaged copies)" % (out, made))


if __name__ == "__main__":
    main()
