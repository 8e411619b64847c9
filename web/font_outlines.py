#!/usr/bin/env python3
"""Writes the outlines of the characters in CHARS (U+XXXX lines, as font_chars.py writes them) from
the TrueType font FONT to OUT, for the page's text: the page draws them with the SVG rasteriser it
has for the art, so it needs no font engine of its own.

    font_outlines.py FONT CHARS OUT

OUT is text, one record a line (numbers in font units, y up):
    paperdoor-outlines 1
    em UNITS ascent A descent D height H          (the face's metrics)
    g CODE ADVANCE PATH                            (PATH in SVG's path syntax; CODE 0: no glyph)
    k LEFT RIGHT ADJUSTMENT                        (kerning between two characters)

No kerning is written: the desktop's text is not kerned either, and the page's text must take
the room the desktop's does."""
import sys

from fontTools.pens.svgPathPen import SVGPathPen
from fontTools.ttLib import TTFont


def number(v):
    r = round(v * 2) / 2  # quadratic midpoints fall on half units
    return str(int(r)) if r == int(r) else str(r)


def main():
    font_path, chars_path, out_path = sys.argv[1:4]
    font = TTFont(font_path)
    codes = sorted({int(line.strip()[2:], 16) for line in open(chars_path) if line.strip()})
    cmap = font.getBestCmap()
    glyphs = font.getGlyphSet()
    hmtx = font["hmtx"]
    hhea = font["hhea"]
    lines = ["paperdoor-outlines 1",
             "em %d ascent %d descent %d height %d" % (font["head"].unitsPerEm, hhea.ascent,
                                                       hhea.descent,
                                                       hhea.ascent - hhea.descent + hhea.lineGap)]
    names = {0: ".notdef"}
    for c in codes:
        if c in cmap:
            names[c] = cmap[c]
    for c, name in sorted(names.items()):
        pen = SVGPathPen(glyphs, ntos=number)
        glyphs[name].draw(pen)
        lines.append("g %d %d %s" % (c, hmtx[name][0], pen.getCommands()))
    with open(out_path, "w", encoding="ascii") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
