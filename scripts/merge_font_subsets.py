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
FAMILIES = {"outfit": "Outfit", "inter": "Inter"}
STYLES = {"400": "Regular", "500": "Medium", "600": "SemiBold", "700": "Bold"}


def name_weights_as_one_family(font, family, weight):
    """Every weight under the one family name, told apart by its weight class.

    The subsets name each weight a family of its own in the names Windows reads ("Inter
    SemiBold", and Outfit's as "Outfit Thin SemiBold"), so Qt's Windows font database saw no
    600 weight of "Inter" and thickened the regular letters instead. Windows, FreeType and Qt
    all pick the face by family and weight from these names.
    """
    style = STYLES[weight]
    bold = weight == "700"
    table = font["name"]
    for name_id in (1, 2, 3, 4, 6, 16, 17):
        table.removeNames(nameID=name_id)
    table.setName(family, 1, 3, 1, 0x409)
    table.setName("Bold" if bold else "Regular", 2, 3, 1, 0x409)
    table.setName(f"{family} {style}", 4, 3, 1, 0x409)
    table.setName(f"{family}-{style}", 6, 3, 1, 0x409)
    table.setName(f"{family}-{style}", 3, 3, 1, 0x409)
    if style not in ("Regular", "Bold"):
        table.setName(family, 16, 3, 1, 0x409)
        table.setName(style, 17, 3, 1, 0x409)
    os2 = font["OS/2"]
    os2.usWeightClass = int(weight)
    # fsSelection: bold (bit 5) or regular (bit 6), never italic; macStyle's bold bit to match.
    os2.fsSelection = (os2.fsSelection & ~0b1100001) | (0b100000 if bold else 0b1000000)
    font["head"].macStyle = (font["head"].macStyle & ~0b11) | (1 if bold else 0)

for family, weights in WEIGHTS.items():
    for weight in weights:
        parts = [FONTS / family / f"{family}-{subset}-{weight}-normal.woff2" for subset in ("latin", "latin-ext")]
        merged = Merger().merge([str(p) for p in parts])
        merged.flavor = None
        name_weights_as_one_family(merged, FAMILIES[family], weight)
        target = FONTS / family / f"{family}-{weight}-normal.ttf"
        merged.save(str(target))
        check = TTFont(str(target))
        assert check.flavor is None and check.sfntVersion == "\x00\x01\x00\x00", target
        cmap = check.getBestCmap()
        # Outfit has no rupee sign in any subset; figures fall back for that one glyph.
        assert ord("a") in cmap and (family == "outfit" or 0x20B9 in cmap), target
        assert check["name"].getDebugName(1) == FAMILIES[family], target
        print(target.relative_to(FONTS.parent.parent))
