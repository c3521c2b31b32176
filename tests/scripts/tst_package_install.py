#!/usr/bin/env python3
"""Installs the build into a scratch folder, as a package is made, and starts the installed
program there: it must come up offscreen and quit cleanly with Qt, the other bundled libraries
and the Qt plugins taken from the folder, not from the system.

  tst_package_install.py --cmake CMAKE --build-dir DIR
"""
import argparse
import os
import subprocess
import sys
import tempfile
from pathlib import Path

# Libraries the package must carry itself (the rest of a desktop comes from the system).
BUNDLED = ("libQt6", "libtolvex_", "libQCoro6", "libsqlite3", "libsodium")
EXPECTED_FILES = ["bin/tolvex-ivrel", "bin/qt.conf", "lib/libQt6Core.so.6",
                  "plugins/platforms/libqoffscreen.so", "plugins/platforms/libqxcb.so",
                  "plugins/iconengines/libqsvgicon.so", "licenses/fonts/inter/LICENSE",
                  "licenses/fonts/outfit/LICENSE"]


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--build-dir", required=True)
    args = parser.parse_args()
    failures = []
    with tempfile.TemporaryDirectory(prefix="tolvex-package-") as scratch:
        prefix = Path(scratch) / "Tolvex Ivrel"
        installed = subprocess.run([args.cmake, "--install", args.build_dir, "--prefix", str(prefix)],
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if installed.returncode != 0:
            print(installed.stdout)
            return 1
        failures += [f"missing: {name}" for name in EXPECTED_FILES if not (prefix / name).exists()]

        home = Path(scratch) / "home"
        (home / "runtime").mkdir(parents=True)
        env = {key: value for key, value in os.environ.items()
               if not key.startswith(("LD_", "QT_")) and not key.startswith("XDG_")}
        env.update(HOME=str(home), XDG_RUNTIME_DIR=str(home / "runtime"),
                   QT_QPA_PLATFORM="offscreen", LD_DEBUG="libs")
        run = subprocess.run([str(prefix / "bin/tolvex-ivrel"), "--quit-after-ms", "1500"],
                             cwd=scratch, env=env, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, text=True, timeout=120)
        if run.returncode != 0:
            failures.append(f"the installed program exited with {run.returncode}")
        loaded = [line.split("calling init:")[1].strip() for line in run.stdout.splitlines()
                  if "calling init:" in line]
        for path in loaded:
            name = os.path.basename(path)
            inside = os.path.realpath(path).startswith(os.path.realpath(prefix) + os.sep)
            if name.startswith(BUNDLED) and not inside:
                failures.append(f"loaded from the system: {path}")
        if not any(p.endswith("/plugins/platforms/libqoffscreen.so") and str(prefix) in p
                   for p in loaded):
            failures.append("the offscreen platform plugin did not come from the package")
        # The faces' folder beside the program, which the shipped faces are added from.
        if "from the faces' folder" not in run.stdout:
            failures.append("the installed program did not read its faces from their folder")
        if failures:
            print(run.stdout[-4000:])
    for failure in failures:
        print(failure)
    print("the installed program runs from its own folder" if not failures else "")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
