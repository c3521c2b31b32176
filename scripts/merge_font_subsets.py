#!/usr/bin/python3
"""Joins the latin and latin-ext subsets of each shipped weight into one TrueType file.

Qt registers two files with the same family, weight and style as one face and then draws
from only one of them, so text lost either its basic letters or the extended ones (Inter's rupee
sign among them). One file per weight holds both. The result is plain TrueType, not WOFF2: Qt's
Windows font database loads TrueType and OpenType only, so a WOFF2 face would fall back to the
system's on every screen and in every PDF there. Needs Debian's python3-fonttools and
python3-brotli (to read the WOFF2 subsets); run it again only when the subset files change.
"""
from pathlib import Path

from fontTools.merge import Merger
from fontTools.ttLib import TTFont

FONTS = Path(__file__).resolve().parent.parent / "assets" / "fonts"
WEIGHTS = {"outfit": ["600", "700"], "inter": ["400", "500", "600"]}

for family, weights in WEIGHTS.items():
    for weight in weights:
        parts = [FONTS / family / f"{family}-{subset}-{weight}-normal.woff2" for subset in ("latin", "latin-ext")]
        merged = Merger().merge([str(p) for p in parts])
        merged.flavor = None
        target = FONTS / family / f"{family}-{weight}-normal.ttf"
        merged.save(str(target))
        check = TTFont(str(target))
        assert check.flavor is None and check.sfntVersion == "\x00\x01\x00\x00", target
        cmap = check.getBestCmap()
        # Outfit has no rupee sign in any subset; figures fall back for that one glyph.
        assert ord("a") in cmap and (family == "outfit" or 0x20B9 in cmap), target
        print(target.relative_to(FONTS.parent.parent))
