#!/usr/bin/python3
"""Makes the picture fixtures of the image-file tests with other programs'
encoders (ImageMagick's convert and Pillow), so that the engine's readers are
checked against files it did not write.  For every fixture the reference pixels
are what ImageMagick decodes (8 bits per channel, RGBA, top row first); the
manifest lists each file with its size and whether the engine must load it.

Run from the source root:  /usr/bin/python3 tools/make-image-fixtures.py
The results are committed under tests/gfx2d/fixtures/images/."""
import os
import struct
import subprocess
import zlib

from PIL import Image

OUT = os.path.join("tests", "gfx2d", "fixtures", "images")
W, H = 13, 7
manifest = []


def colourful():
    im = Image.new("RGB", (W, H))
    for y in range(H):
        for x in range(W):
            im.putpixel((x, y), ((x * 20) % 256, (y * 37) % 256, ((x + y) * 50) % 256))
    return im


def few_colours(n):
    """A picture of exactly n colours, so palette encoders need not approximate."""
    palette = [((i * 97) % 256, (i * 53 + 40) % 256, (i * 151 + 7) % 256) for i in range(n)]
    im = Image.new("RGB", (W, H))
    for y in range(H):
        for x in range(W):
            im.putpixel((x, y), palette[(x * 3 + y * 5) % n])
    return im


def greys(levels):
    im = Image.new("L", (W, H))
    for y in range(H):
        for x in range(W):
            im.putpixel((x, y), ((x + 2 * y) % levels) * (255 // (levels - 1)))
    return im


def run(*args):
    subprocess.run(["convert", *args], check=True)


def reference(name):
    """ImageMagick's decode of the fixture as 8-bit RGBA."""
    path = os.path.join(OUT, name)
    data = subprocess.run(["convert", path, "-depth", "8", "rgba:-"], check=True,
                          capture_output=True).stdout
    assert len(data) == W * H * 4, (name, len(data))
    with open(path + ".rgba", "wb") as f:
        f.write(data)


def png_header(name):
    with open(os.path.join(OUT, name), "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    width, height, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", data[16:29])
    chunks, pos = [], 8
    while pos < len(data):
        n = struct.unpack(">I", data[pos:pos + 4])[0]
        chunks.append(data[pos + 4:pos + 8].decode())
        pos += 12 + n
    return depth, ctype, interlace, chunks


def bmp_header(name):
    with open(os.path.join(OUT, name), "rb") as f:
        data = f.read()
    size = struct.unpack("<I", data[14:18])[0]
    bits = struct.unpack("<H", data[28:30] if size == 40 else data[24:26])[0]
    compression = struct.unpack("<I", data[30:34])[0] if size == 40 else 0
    assert compression == (1 if name.endswith("_rle.bmp") else 0), (name, compression)
    return size, bits


def write_grey_png(name, picture, depth):
    """A grey PNG of 1, 2 or 4 bits, which neither tool writes on request."""
    rows = b""
    for y in range(H):
        bits, row = 0, bytearray()
        acc = 0
        for x in range(W):
            acc = (acc << depth) | (picture.getpixel((x, y)) * ((1 << depth) - 1) // 255)
            bits += depth
            if bits == 8:
                row.append(acc)
                acc, bits = 0, 0
        if bits:
            row.append(acc << (8 - bits))
        rows += b"\0" + bytes(row)

    def chunk(tag, body):
        return struct.pack(">I", len(body)) + tag + body + struct.pack(">I", zlib.crc32(tag + body))

    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, depth, 0, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def add(name, loads, note):
    if loads:
        reference(name)
    manifest.append(f"{name} {1 if loads else 0} {W} {H} {note}")


def main():
    os.makedirs(OUT, exist_ok=True)
    src = os.path.join(OUT, "_src.png")
    colourful().save(src)
    for n in (2, 16, 200):
        few_colours(n).save(os.path.join(OUT, f"_src{n}.png"))

    # BMP: 40-byte (BMP3) and 12-byte (BMP2) headers.
    bmps = [
        ("bmp40_1bit.bmp", "_src2.png", "BMP3", 40, 1),
        ("bmp40_4bit.bmp", "_src16.png", "BMP3", 40, 4),
        ("bmp40_8bit.bmp", "_src200.png", "BMP3", 40, 8),
        ("bmp40_8bit_rle.bmp", "_src200.png", "BMP3", 40, 8),
        ("bmp40_24bit.bmp", "_src.png", "BMP3", 40, 24),
        ("bmp12_1bit.bmp", "_src2.png", "BMP2", 12, 1),
        ("bmp12_4bit.bmp", "_src16.png", "BMP2", 12, 4),
        ("bmp12_8bit.bmp", "_src200.png", "BMP2", 12, 8),
        ("bmp12_24bit.bmp", "_src.png", "BMP2", 12, 24),
    ]
    for name, source, fmt, hsize, bits in bmps:
        extra = ["-type", "Palette"] if bits <= 8 else ["-type", "TrueColor"]
        if bits == 1:
            extra = ["-type", "Palette", "-colors", "2"]
        # ImageMagick run-length encodes 8-bit pictures unless told not to.
        extra += ["-compress", "RLE" if name.endswith("_rle.bmp") else "None"]
        run(os.path.join(OUT, source), "-dither", "None", *extra, f"{fmt}:" + os.path.join(OUT, name))
        assert bmp_header(name) == (hsize, bits), (name, bmp_header(name))
        add(name, True, f"bmp header {hsize} bits {bits}" + (" run-length" if name.endswith("_rle.bmp") else ""))
    # 32-bit BMPs with a fourth byte that is not alpha to the engine.
    rgba = colourful().convert("RGBA")
    rgba.putalpha(128)
    rgba.save(os.path.join(OUT, "bmp40_32bit_pillow.bmp"))
    assert bmp_header("bmp40_32bit_pillow.bmp") == (40, 32)
    # The engine ignores the fourth byte; the reference is the opaque picture.
    reference("bmp40_32bit_pillow.bmp")
    with open(os.path.join(OUT, "bmp40_32bit_pillow.bmp.rgba"), "r+b") as f:
        data = bytearray(f.read())
        data[3::4] = b"\xff" * (W * H)
        f.seek(0)
        f.write(data)
    manifest.append(f"bmp40_32bit_pillow.bmp 1 {W} {H} bmp header 40 bits 32, fourth byte ignored")
    greys(2).convert("1").save(os.path.join(OUT, "bmp40_1bit_pillow.bmp"))
    add("bmp40_1bit_pillow.bmp", True, "bmp header 40 bits 1 (Pillow)")
    greys(256).save(os.path.join(OUT, "bmp40_8bit_grey_pillow.bmp"))
    add("bmp40_8bit_grey_pillow.bmp", True, "bmp header 40 bits 8 grey palette (Pillow)")

    # PNG: every colour type and depth the engine accepts, and those it refuses.
    def png(name, source, defines, loads, expect, interlace=False):
        args = [os.path.join(OUT, source), "-dither", "None"]
        for k, v in defines.items():
            args += ["-define", f"png:{k}={v}"]
        if interlace:
            args += ["-interlace", "PNG"]
        run(*args, "PNG:" + os.path.join(OUT, name))
        depth, ctype, il, chunks = png_header(name)
        assert (depth, ctype) == expect[:2], (name, depth, ctype)
        assert il == (1 if interlace else 0), name
        if len(expect) > 2:
            assert expect[2] in chunks, (name, chunks)
        add(name, loads, f"png depth {depth} colour type {ctype} interlace {il}")

    # Grey sources with as many levels as the depth holds, so low depths are exact.
    greys(256).save(os.path.join(OUT, "_grey256.png"))
    for depth, levels in ((1, 2), (2, 4), (4, 16)):
        write_grey_png(f"png_grey_{depth}.png", greys(levels), depth)
        assert png_header(f"png_grey_{depth}.png")[:2] == (depth, 0)
        add(f"png_grey_{depth}.png", True, f"png depth {depth} colour type 0 interlace 0")
    for depth in (8, 16):
        png(f"png_grey_{depth}.png", "_grey256.png", {"color-type": 0, "bit-depth": depth}, True, (depth, 0))
    png("png_grey_8_interlaced.png", "_grey256.png", {"color-type": 0, "bit-depth": 8}, True, (8, 0), True)
    for depth, colours in ((1, 2), (2, 4), (4, 16), (8, 200)):
        name = f"png_palette_{depth}.png"
        few_colours(colours).convert("P", palette=Image.ADAPTIVE, colors=colours).save(
            os.path.join(OUT, name), bits=depth)
        assert png_header(name)[:3] == (depth, 3, 0), (name, png_header(name))
        add(name, True, f"png depth {depth} colour type 3 interlace 0 (Pillow)")
    run(os.path.join(OUT, "_src16.png"), "-dither", "None", "-interlace", "PNG",
        "PNG8:" + os.path.join(OUT, "png_palette_interlaced.png"))
    assert png_header("png_palette_interlaced.png")[1:3] == (3, 1)
    add("png_palette_interlaced.png", True, "png palette interlaced")
    png("png_rgb_8.png", "_src.png", {"color-type": 2, "bit-depth": 8}, True, (8, 2))
    png("png_rgb_16.png", "_src.png", {"color-type": 2, "bit-depth": 16}, True, (16, 2))
    png("png_rgb_8_interlaced.png", "_src.png", {"color-type": 2, "bit-depth": 8}, True, (8, 2), True)

    # Pictures with alpha: a gradient of alpha values, and a transparent key colour.
    alpha = colourful().convert("RGBA")
    for y in range(H):
        for x in range(W):
            r, g, b, _ = alpha.getpixel((x, y))
            alpha.putpixel((x, y), (r, g, b, (x * 19 + y * 3) % 256))
    alpha.save(os.path.join(OUT, "_alpha.png"))
    png("png_rgba_8.png", "_alpha.png", {"color-type": 6, "bit-depth": 8}, True, (8, 6))
    png("png_rgba_16.png", "_alpha.png", {"color-type": 6, "bit-depth": 16}, True, (16, 6))
    png("png_rgba_8_interlaced.png", "_alpha.png", {"color-type": 6, "bit-depth": 8}, True, (8, 6), True)

    # Transparency chunks, written with Pillow.
    pal = few_colours(16).convert("P", palette=Image.ADAPTIVE, colors=16)
    pal.save(os.path.join(OUT, "png_palette_8_trns.png"), transparency=3)
    assert png_header("png_palette_8_trns.png")[3].count("tRNS") == 1
    add("png_palette_8_trns.png", True, "png palette with a transparent entry")
    rgb = colourful()
    key = rgb.getpixel((4, 2))
    rgb.save(os.path.join(OUT, "png_rgb_8_trns.png"), transparency=key)
    assert "tRNS" in png_header("png_rgb_8_trns.png")[3]
    add("png_rgb_8_trns.png", True, "png rgb with a transparent colour")
    # Refused: grey with alpha (two channels), and grey with a transparency chunk.
    grey_alpha = Image.merge("LA", (greys(256), greys(16)))
    grey_alpha.save(os.path.join(OUT, "png_grey_alpha_8.png"))
    assert png_header("png_grey_alpha_8.png")[:2] == (8, 4)
    add("png_grey_alpha_8.png", False, "png grey with alpha: refused")
    greys(256).save(os.path.join(OUT, "png_grey_8_trns.png"), transparency=0)
    assert "tRNS" in png_header("png_grey_8_trns.png")[3]
    add("png_grey_8_trns.png", False, "png grey with a transparency chunk: refused")

    for f in os.listdir(OUT):
        if f.startswith("_"):
            os.remove(os.path.join(OUT, f))
    with open(os.path.join(OUT, "manifest.txt"), "w") as f:
        f.write("# file loads width height note\n")
        f.write("\n".join(manifest) + "\n")


if __name__ == "__main__":
    main()
