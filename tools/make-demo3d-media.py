#!/usr/bin/env python3
"""Writes the media of the 3D test program (game/demo3d_media/).

Faces are wound clockwise seen from outside, as the engine's normal
generation and cull mode 1 take front faces.  Objects in both object-file
layouts: the floor and the box as binary object
files, the ship (two animation frames) and the post as text object files; a
scene file naming the floor and the post with a checker picture; the pictures
of the bump-mapped box (a colour map and a height map that the program turns
into a normal map); and the vertex and fragment source of the shader slot.

Run from the repository's root after a reviewed change of the media:
    python3 tools/make-demo3d-media.py
"""
import math
import os
import re
import struct

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "game", "demo3d_media")

CODE_FAN = 0xFFFFFFFD
MAGIC = 0x00C6B317


def normal_table():
    text = open(os.path.join(ROOT, "objects3d", "packed_normal_table.cpp")).read()
    body = text[text.index("{", text.index("PackedNormalTable")) :]
    numbers = [float(x) for x in re.findall(r"-?\d+\.\d+", body)]
    return [tuple(numbers[i : i + 3]) for i in range(0, 162 * 3, 3)]


TABLE = normal_table()


def nearest_normal(n):
    length = math.sqrt(sum(c * c for c in n)) or 1.0
    n = [c / length for c in n]
    return max(range(len(TABLE)), key=lambda i: sum(a * b for a, b in zip(TABLE[i], n)))


def face_normal(a, b, c):
    """The outer normal of a clockwise face, the engine's front faces."""
    u = [c[i] - a[i] for i in range(3)]
    v = [b[i] - a[i] for i in range(3)]
    return (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])


def write_ddd(name, faces):
    """faces: list of (colour 0xBBGGRR, [(x, y, z, u, v), ...]) fans of one frame."""
    colours = [CODE_FAN]
    for colour, _ in faces:
        if colour not in colours:
            colours.append(colour)
    points = [p for _, corners in faces for p in corners]
    low = [min(p[i] for p in points) for i in range(3)]
    high = [max(p[i] for p in points) for i in range(3)]
    scale = [((high[i] - low[i]) / 255.0) or 1.0 for i in range(3)]
    offset = [-low[i] / scale[i] for i in range(3)]
    items, uvs = [], []
    for colour, corners in faces:
        items.append((0, 0, 0, 0, 0))
        uvs.append((0.0, 0.0))
        n = nearest_normal(face_normal(corners[0], corners[1], corners[2]))
        for x, y, z, u, v in corners:
            q = [max(0, min(255, int(round(c / scale[i] + offset[i])))) for i, c in enumerate((x, y, z))]
            items.append((q[0], q[1], q[2], n, colours.index(colour)))
            uvs.append((u, v))
    data = struct.pack("<Id", MAGIC, 1.02)
    data += struct.pack("<III", 1, len(colours), len(uvs))
    data += b"".join(struct.pack("<I", c) for c in colours)
    data += b"".join(struct.pack("<ff", u, v) for u, v in uvs)
    data += struct.pack("<I6f", len(items), *offset, *scale)
    data += b"".join(bytes(item) for item in items)
    open(os.path.join(OUT, name), "wb").write(data)


def write_ddda(name, faces, frames):
    """faces: (colour, [(vertex, u, v), ...]); frames: lists of vertex positions."""
    lines = ["DDDA", "# " + name + ", written by tools/make-demo3d-media.py", "1.1"]
    pairs = [(u, v) for _, corners in faces for _, u, v in corners]
    lines.append(str(len(pairs)))
    lines += ["%g %g" % p for p in pairs]
    lines.append(str(len(faces)))
    k = 0
    for colour, corners in faces:
        words = [str(colour & 255), str((colour >> 8) & 255), str((colour >> 16) & 255), str(len(corners))]
        for vertex, _, _ in corners:
            words += [str(vertex), str(k)]
            k += 1
        lines.append(" ".join(words))
    lines.append(str(len(frames)))
    for positions in frames:
        lines.append(str(len(positions)))
        for p in positions:
            length = math.sqrt(sum(c * c for c in p)) or 1.0
            lines.append("%g %g %g %g %g %g" % (p[0], p[1], p[2], p[0] / length, p[1] / length, p[2] / length))
    open(os.path.join(OUT, name), "w").write("\n".join(lines) + "\n")


def box_faces(half, height, colour, u_repeat=1.0):
    """Six quads of an axis box standing on y = 0, wound clockwise from outside."""
    x0, x1, y0, y1, z0, z1 = -half, half, 0.0, height, -half, half
    quads = [
        [(x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)],
        [(x1, y0, z0), (x0, y0, z0), (x0, y1, z0), (x1, y1, z0)],
        [(x1, y0, z1), (x1, y0, z0), (x1, y1, z0), (x1, y1, z1)],
        [(x0, y0, z0), (x0, y0, z1), (x0, y1, z1), (x0, y1, z0)],
        [(x0, y1, z1), (x1, y1, z1), (x1, y1, z0), (x0, y1, z0)],
        [(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)],
    ]
    uv = [(0, 0), (u_repeat, 0), (u_repeat, 1), (0, 1)]
    return [(colour, [p + t for p, t in reversed(list(zip(q, uv)))]) for q in quads]


def bmp(name, width, height, pixel):
    """24-bit BMP, rows bottom first; pixel(x, y) gives (r, g, b) with y from the top."""
    row = (width * 3 + 3) & ~3
    pixels = bytearray()
    for y in range(height - 1, -1, -1):
        line = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            line += bytes((b, g, r))
        pixels += line + bytes(row - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    open(os.path.join(OUT, name), "wb").write(header + info + pixels)


def main():
    os.makedirs(OUT, exist_ok=True)
    # The floor: a 6 x 6 grid of quads 240 wide, facing up.
    floor = []
    step = 40.0
    for i in range(6):
        for j in range(6):
            x0, z0 = -120 + i * step, -120 + j * step
            x1, z1 = x0 + step, z0 + step
            corners = [(x0, 0, z1), (x1, 0, z1), (x1, 0, z0), (x0, 0, z0)]
            uv = [(i / 6, j / 6), ((i + 1) / 6, j / 6), ((i + 1) / 6, (j + 1) / 6), (i / 6, (j + 1) / 6)]
            floor.append((0xFFFFFF, [c + t for c, t in reversed(list(zip(corners, uv)))]))
    write_ddd("floor.ddd", floor)
    write_ddd("box.ddd", box_faces(8.0, 16.0, 0xFFFFFF))

    # The ship: an octahedron of eight colours; its second frame stretched.
    v = [(0, 10, 0), (10, 0, 0), (0, 0, 10), (-10, 0, 0), (0, 0, -10), (0, -10, 0)]
    stretched = [(x * 0.8, y * 1.6, z * 0.8) for x, y, z in v]
    palette = [0x2020E0, 0x20C0E0, 0x20E020, 0xE0E020, 0xE02020, 0xE020C0, 0x8080FF, 0xFFFFFF]
    tri = [(0, 1, 2), (0, 2, 3), (0, 3, 4), (0, 4, 1), (5, 2, 1), (5, 3, 2), (5, 4, 3), (5, 1, 4)]
    write_ddda("ship.txt", [(palette[k], [(a, 0, 0), (b, 1, 0), (c, 1, 1)]) for k, (a, b, c) in enumerate(tri)],
               [v, stretched])

    # The post: a tall box as a text object, part of the scene.
    post = box_faces(4.0, 30.0, 0x60A0C0)
    corners = sorted({p[:3] for _, face in post for p in face})
    write_ddda("post.txt", [(c, [(corners.index(p[:3]), p[3], p[4]) for p in face]) for c, face in post],
               [corners])

    with open(os.path.join(OUT, "yard.ddw"), "w") as f:
        f.write(";DDW the test yard\n[textures]\ncount=1\n1=checker.bmp\n"
                "[objects]\ncount=2\n1=floor.ddd\n1ta=1\n2=post.txt\n")

    bmp("checker.bmp", 64, 64, lambda x, y: (200, 200, 190) if (x // 8 + y // 8) % 2 else (90, 110, 90))
    bmp("bricks.bmp", 64, 64,
        lambda x, y: (90, 90, 90) if y % 16 < 2 or (x + (8 if (y // 16) % 2 else 0)) % 32 < 2 else (190, 90, 60))
    bmp("bumps.bmp", 64, 64,
        lambda x, y: (0, 0, int(127 + 120 * math.sin(x * math.pi / 8) * math.sin(y * math.pi / 8))))

    with open(os.path.join(OUT, "glow.vs"), "w") as f:
        f.write("varying vec3 normal;\n"
                "void main() {\n"
                "    normal = gl_NormalMatrix * gl_Normal;\n"
                "    gl_Position = ftransform();\n"
                "}\n")
    with open(os.path.join(OUT, "glow.fs"), "w") as f:
        f.write("uniform float glow;\n"
                "varying vec3 normal;\n"
                "void main() {\n"
                "    float k = 0.5 + 0.5 * abs(normalize(normal).z);\n"
                "    gl_FragColor = vec4(k * glow, 0.2 + 0.6 * k, 1.0 - k * glow, 1.0);\n"
                "}\n")


if __name__ == "__main__":
    main()
