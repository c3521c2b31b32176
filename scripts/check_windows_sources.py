#!/usr/bin/env python3
"""Puts the product's sources through the MinGW-w64 cross compiler, so that the Windows code
(DPAPI, the shell, the resource script) keeps compiling and linking while everything else is
built and tested on Linux.

1. Every source under src/ is compiled with its own flags from the build's
   compile_commands.json (warnings as errors; no optimisation), by the Windows compiler against
   the same Qt headers: a syntax check, and an object for the sources with Windows-only code. Q_OS_WIN is set there, so the Windows-only branches are what is checked
   above all. ccache, where present, makes a second run of unchanged sources quick.
2. Every Win32 function that the sources with Windows-only branches import (an unmangled
   __imp_ symbol of their objects) must then link into a probe program with nothing but the C
   runtime, kernel32 and the system libraries the build names for Windows.
3. The resource script (icon and version information) is compiled with windres and linked
   into the probe as well.

Usage (the CTest test tst_windows_sources passes these):
  check_windows_sources.py --source-dir DIR --build-dir DIR --compiler MINGW_G++
      [--sqlite-include DIR] [--library NAME ...] [--resource FILE.rc] [--jobs N] [--only TEXT]
"""
import argparse
import concurrent.futures
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
from pathlib import Path

# As Qt's own targets define them on Windows: the wide-character Win32 API.
WINDOWS_DEFINES = ["-DUNICODE", "-D_UNICODE", "-DWIN32", "-DWIN64", "-D_WIN64",
                   "-DMINGW_HAS_SECURE_API=1"]
# Flags of the Linux build that mean nothing (or something else) to the Windows compiler.
DROPPED_FLAGS = {"-fPIC", "-fpic", "-pthread", "-c", "-fno-omit-frame-pointer"}
DROPPED_WITH_VALUE = {"-o", "-MF", "-MT", "-MQ"}
DROPPED_PREFIXES = ("-fsanitize", "-fno-sanitize", "-MD", "-MMD", "-MF", "-MT", "-MQ")
WINDOWS_MARKERS = re.compile(r"\b(Q_OS_WIN|_WIN32)\b")
# The runtime every Windows program links; the probe adds only the build's own list to it.
RUNTIME_LIBRARIES = ["-lmingw32", "-lgcc", "-lmingwex", "-lmsvcrt", "-lkernel32"]


def tool(compiler: str, name: str) -> str:
    """The binutils or gcc program of the same cross toolchain as the compiler
    (x86_64-w64-mingw32-g++-posix: x86_64-w64-mingw32-nm, x86_64-w64-mingw32-gcc-posix)."""
    prefix, _, suffix = Path(compiler).name.partition("g++")
    candidates = [prefix + name + suffix, prefix + name] if name == "gcc" else [prefix + name]
    found = next((shutil.which(c) for c in candidates if shutil.which(c)), None)
    if not found:
        sys.exit(f"{candidates[0]} was not found (scripts/setup.sh installs the MinGW-w64 tools)")
    return found


def windows_arguments(entry: dict) -> list:
    """The Linux compile command of one source, turned into the Windows compiler's flags."""
    words = entry["arguments"][1:] if "arguments" in entry else shlex.split(entry["command"])[1:]
    kept = []
    skip_next = False
    for word in words:
        if skip_next:
            skip_next = False
            continue
        if word in DROPPED_WITH_VALUE:
            skip_next = True
            continue
        if word in DROPPED_FLAGS or word.startswith(DROPPED_PREFIXES):
            continue
        if re.fullmatch(r"-O[0-3sgz]?|-g[0-9a-z-]*", word):
            continue  # what is checked is the code, not what the optimiser makes of it
        if os.path.normpath(word) == os.path.normpath(entry["file"]):
            continue
        kept.append(word)
    return kept + ["-O0"] + WINDOWS_DEFINES


def run(command: list, cwd: str) -> tuple:
    process = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             text=True)
    return process.returncode, process.stdout


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source-dir", required=True, type=Path)
    parser.add_argument("--build-dir", required=True, type=Path)
    parser.add_argument("--compiler", required=True)
    parser.add_argument("--sqlite-include", type=Path,
                        help="folder of sqlite3.h (the Linux system folder itself is never "
                             "searched: its C library headers are not Windows')")
    parser.add_argument("--library", action="append", default=[],
                        help="a Windows system library the build links (repeatable)")
    parser.add_argument("--resource", type=Path, help="the application's .rc file")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--only", metavar="TEXT",
                        help="check only the sources whose path contains TEXT (a quick run by hand)")
    args = parser.parse_args()
    args.source_dir = args.source_dir.resolve()
    args.build_dir = args.build_dir.resolve()
    if args.resource:
        args.resource = args.resource.resolve()

    compiler = shutil.which(args.compiler)
    if not compiler:
        sys.exit(f"{args.compiler} was not found (scripts/setup.sh installs "
                 "g++-mingw-w64-x86-64-posix)")
    database = args.build_dir / "compile_commands.json"
    entries = {os.path.realpath(e["file"]): e for e in json.loads(database.read_text())}
    sources = sorted((args.source_dir / "src").rglob("*.cpp"))
    if args.only:
        sources = [s for s in sources if args.only in str(s)]
    missing = [s for s in sources if os.path.realpath(s) not in entries]
    if missing:
        print("Not in the build's compile commands (reconfigure?):", *missing, sep="\n  ")
        return 1

    # A fixed folder in the build, so that ccache (when present) sees the same command lines
    # run after run and a second check of unchanged sources takes seconds.
    scratch = args.build_dir / "windows-check"
    shutil.rmtree(scratch, ignore_errors=True)
    (scratch / "objects").mkdir(parents=True)
    extra_includes = []
    if args.sqlite_include:
        # Only SQLite's own headers, not the folder they sit in.
        shim = scratch / "include"
        shim.mkdir()
        for header in ("sqlite3.h", "sqlite3ext.h"):
            if (args.sqlite_include / header).exists():
                (shim / header).symlink_to(args.sqlite_include / header)
        extra_includes = ["-isystem", str(shim)]
    launcher = [shutil.which("ccache")] if shutil.which("ccache") else []

    windows_sources = [s for s in sources if WINDOWS_MARKERS.search(s.read_text())]
    objects = {s: scratch / "objects" / f"{i}.o" for i, s in enumerate(sources)}

    def check(source: Path):
        entry = entries[os.path.realpath(source)]
        flags = windows_arguments(entry) + extra_includes
        if source in windows_sources:
            # An object, whose imports the probe below links.
            command = [*launcher, compiler, *flags, "-c", "-o", str(objects[source]), str(source)]
        else:
            # No Windows-only code: what can fail is the compile itself, and the syntax check
            # finds that in a fraction of a full compile's time.
            command = [compiler, *flags, "-fsyntax-only", str(source)]
        return source, run(command, entry["directory"])

    failures = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        for source, (code, text) in pool.map(check, sources):
            if code != 0:
                failures.append(source)
                print(f"--- {source.relative_to(args.source_dir)}\n{text}")
    print(f"{len(sources) - len(failures)} of {len(sources)} sources compile for Windows "
          f"({len(windows_sources)} with Windows-only code)")
    if failures:
        return 1

    # Every Win32 function the Windows branches import, linked into one probe.
    nm = tool(compiler, "nm")
    imports = set()
    for source in windows_sources:
        obj = objects[source]
        code, text = run([nm, "--undefined-only", "--format=posix", str(obj)], str(scratch))
        if code != 0:
            print(f"nm failed on the object of {source}:\n{text}")
            return 1
        for line in text.splitlines():
            name = line.split()[0] if line.split() else ""
            # C++ names (Qt, QCoro) are mangled; Qt's few C ones begin with qt_.
            if name.startswith("__imp_") and not name.startswith(("__imp__Z", "__imp_qt_")):
                imports.add(name)
    if not imports:
        print("No Win32 imports found in the Windows-only code: the check is not seeing it")
        return 1
    probe = scratch / "probe.c"
    probe.write_text(
        "".join(f"extern void *{name};\n" for name in sorted(imports))
        + "void *const *const imports[] = {\n"
        + "".join(f"    &{name},\n" for name in sorted(imports))
        + "};\nint main(void) { return imports[0] == 0; }\n")
    link = [tool(compiler, "gcc"), str(probe), "-o", str(scratch / "probe.exe")]
    if args.resource:
        res = scratch / "resource.o"
        code, text = run([tool(compiler, "windres"), "--input-format=rc", "--output-format=coff",
                          str(args.resource), str(res)], str(args.resource.parent))
        if code != 0:
            print(f"The resource script {args.resource} does not compile:\n{text}")
            return 1
        link.append(str(res))
    link += ["-nodefaultlibs", *RUNTIME_LIBRARIES, *[f"-l{lib}" for lib in args.library]]
    code, text = run(link, str(scratch))
    names = ", ".join(sorted(n[len("__imp_"):] for n in imports))
    if code != 0:
        print(f"The Win32 functions the code calls do not link with the libraries "
              f"{args.library or '(none)'}:\n{text}")
        return 1
    print(f"Win32 imports linked with {', '.join(args.library) or 'the runtime alone'}: {names}")
    if args.resource:
        print(f"Resource script compiled: {args.resource.name}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
