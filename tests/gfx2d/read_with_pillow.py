#!/usr/bin/python3
"""Reads a picture file with Pillow, an image reader independent of the engine,
and prints its format, size and RGBA pixels (top row first) as hex, one line
each, so the tests can check what the engine wrote."""
import sys

from PIL import Image

with Image.open(sys.argv[1]) as im:
    im.load()
    print(im.format, im.mode, im.width, im.height)
    print(im.convert("RGBA").tobytes().hex())
