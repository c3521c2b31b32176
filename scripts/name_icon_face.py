#!/usr/bin/python3
"""Gives the shipped Material Icons face a family name of its own: "Tolvex Material Icons".

Where the system has a face named "Material Icons" (Debian's icon font package installs it as
TTF, WOFF and WOFF2), Qt matched the name to the system's copy and drew the icons from its WOFF2
file: another version of the face may lack icons or draw others. Under its own name only the
shipped face can match, without touching the font configuration of the process.

Only the names change (family, full name, PostScript name, unique id); outlines, codepoints and
every other table stay as they were. Needs Debian's python3-fonttools; run it again only when the
face file is replaced.
"""
from pathlib import Path

from fontTools.ttLib import TTFont

FACE = (Path(__file__).resolve().parent.parent / "assets" / "fonts" / "material-icons"
        / "MaterialIcons-Regular.ttf")
FAMILY = "Tolvex Material Icons"


def main():
    font = TTFont(FACE)
    table = font["name"]
    for name_id in (1, 3, 4, 6, 16, 17):
        table.removeNames(nameID=name_id)
    table.setName(FAMILY, 1, 3, 1, 0x409)
    table.setName(f"{FAMILY} Regular", 3, 3, 1, 0x409)
    table.setName(FAMILY, 4, 3, 1, 0x409)
    table.setName(FAMILY.replace(" ", "") + "-Regular", 6, 3, 1, 0x409)
    font.save(FACE)


if __name__ == "__main__":
    main()
