#!/usr/bin/env python3
"""Refuses an include that runs against the layers of src/ (DESIGN.md, "Layers and folders").

Each source under src/ belongs to one layer (LAYERS: the first folder that matches), and may
include only the layers that ALLOWED names for it. The layers without widgets (core, domain, data,
sync) also include no Qt Widgets or Print Support header, in any spelling: <QtWidgets/QLabel>,
<QLabel>, <qlabel.h>.

Usage: check_layers.py [--stamp FILE] [SOURCE_ROOT]   (defaults to the repository)
Exit status 1 when anything is found; each finding is printed as file:line: message. With
--stamp, the file is touched when nothing is found (the build's check target).
"""

import argparse
import os
import posixpath
import re
import sys

SOURCE_SUFFIXES = (".cpp", ".h")

# (folder under src/, layer); the first match wins, so a folder inside another comes first.
LAYERS = [
    ("core/services/sync/", "sync"),
    ("core/", "core"),
    ("domain/", "domain"),
    ("data/", "data"),
    ("shared/", "kit"),
    ("navigation/", "kit"),
    ("features/", "features"),
    ("app/", "app"),
    ("main.cpp", "app"),
]

# What each layer may include besides itself. The order of the build's libraries: core, domain,
# data, sync, the interface kit, the features, the app.
ALLOWED = {
    "core": set(),
    "domain": {"core"},
    "data": {"core", "domain"},
    "sync": {"core", "domain", "data"},
    "kit": {"core", "domain", "sync"},
    "features": {"core", "domain", "sync", "kit"},
    "app": {"core", "domain", "data", "sync", "kit", "features"},
}

# Single folders a layer may reach below a layer it may not include, each with its reason.
EXCEPTIONS = {
    # The remote account service is network calls only; the sign-in session holds it.
    "features": ["data/services/"],
}

WITHOUT_WIDGETS = {"core", "domain", "data", "sync"}
WIDGET_MODULES = ("QtWidgets", "QtPrintSupport", "QtSvgWidgets", "QtOpenGLWidgets")
# Used when no Qt headers are found to read the modules' class headers from.
KNOWN_WIDGET_HEADERS = {
    "QAbstractButton", "QAbstractScrollArea", "QApplication", "QBoxLayout", "QCheckBox",
    "QComboBox", "QDialog", "QFileDialog", "QFormLayout", "QFrame", "QGridLayout", "QHBoxLayout",
    "QLabel", "QLayout", "QLineEdit", "QListView", "QMainWindow", "QMenu", "QMessageBox",
    "QPageSetupDialog", "QPrintDialog", "QPrintPreviewDialog", "QPrinter", "QPrinterInfo",
    "QPushButton", "QScrollArea", "QSizePolicy", "QSpinBox", "QStackedWidget", "QStyle",
    "QStyleOption", "QTableView", "QTextEdit", "QToolButton", "QVBoxLayout", "QWidget",
}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def layer_of(relative):
    """The layer of a path relative to src/, or None."""
    for folder, layer in LAYERS:
        if relative == folder or relative.startswith(folder):
            return layer
    return None


def qt_include_dirs():
    found = []
    for candidate in (os.environ.get("QT_INCLUDE_DIR"), "/usr/include/x86_64-linux-gnu/qt6",
                      "/usr/include/qt6"):
        if candidate and os.path.isdir(os.path.join(candidate, "QtCore")):
            found.append(candidate)
    return found


def widget_headers():
    """Every class and file header name of the widget modules (both spellings, lowercase too)."""
    names = set(KNOWN_WIDGET_HEADERS)
    for root in qt_include_dirs():
        for module in WIDGET_MODULES:
            folder = os.path.join(root, module)
            if os.path.isdir(folder):
                names.update(os.listdir(folder))
    return names | {n.lower() for n in names} | {n.lower() + ".h" for n in names}


def widget_include(target, widget_names):
    first = target.split("/", 1)[0]
    if "/" in target:
        return first in WIDGET_MODULES
    return target in widget_names


def check_text(relative, text, widget_names=None, exists=None):
    """The findings of one source under src/ (its path relative to src/) as (line, message).

    `exists(path)` says whether a path relative to src/ names a file there; a quoted include is
    judged by the file it reaches (see resolve), and one of anything else (generated files, other
    folders) is not judged."""
    layer = layer_of(relative)
    if layer is None:
        return []
    if widget_names is None:
        widget_names = widget_headers()
    findings = []
    for number, line in enumerate(text.splitlines(), start=1):
        match = INCLUDE.match(line)
        if not match:
            continue
        bracket, target = match.groups()
        if bracket == "<":
            if layer in WITHOUT_WIDGETS and widget_include(target, widget_names):
                findings.append((number, f"{layer} includes the widget header <{target}>; "
                                         f"widgets start at the interface kit"))
            continue
        target = resolve(relative, target, exists)
        if target is None:
            continue
        other = layer_of(target)
        if other is None or other == layer or other in ALLOWED[layer]:
            continue
        if any(target.startswith(folder) for folder in EXCEPTIONS.get(layer, [])):
            continue
        findings.append((number, f"{layer} includes {other} (\"{target}\"): "
                                 f"{layer} may include only {describe(layer)}"))
    return findings


def resolve(relative, target, exists=None):
    """The file under src/ (relative to src/) that a quoted include in `relative` names, as the
    compiler finds it: beside the including file first, then from src/. None for anything outside
    src/, and, where `exists` is given, for a name that no file under src/ has (a generated one).
    Without `exists`, the include is read from src/ unless it starts with "./" or "../"."""
    beside = posixpath.normpath(posixpath.join(posixpath.dirname(relative), target))
    from_src = posixpath.normpath(target)
    if exists is None:
        candidates = [beside] if target.startswith(("./", "../")) else [from_src]
    else:
        candidates = [c for c in (beside, from_src) if not c.startswith("../") and exists(c)]
    for candidate in candidates:
        if candidate != ".." and not candidate.startswith("../"):
            return candidate
    return None


def describe(layer):
    allowed = sorted(ALLOWED[layer] | {layer})
    return ", ".join(allowed)


def check_tree(source_root):
    src = os.path.join(source_root, "src")
    widget_names = widget_headers()

    def exists(target):
        return os.path.isfile(os.path.join(src, target))

    findings = []
    for folder, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, src).replace(os.sep, "/")
            with open(path, encoding="utf-8") as f:
                text = f.read()
            for line, message in check_text(relative, text, widget_names, exists):
                findings.append((f"src/{relative}", line, message))
    return sorted(findings)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("source_root", nargs="?",
                        default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser.add_argument("--stamp")
    args = parser.parse_args(argv[1:])
    findings = check_tree(args.source_root)
    for path, line, message in findings:
        print(f"{path}:{line}: {message}", flush=True)
    if findings:
        print(f"{len(findings)} include(s) against the layers", file=sys.stderr)
        return 1
    if args.stamp:
        with open(args.stamp, "w", encoding="utf-8") as f:
            f.write("layers checked\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
