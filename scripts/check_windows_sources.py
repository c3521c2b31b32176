#!/usr/bin/env python3
"""Puts the product's sources through the MinGW-w64 cross compiler, so that the Windows code
(DPAPI, the shell, the resource script) keeps compiling and linking while everything else is
built and tested on Linux.

1. Every source under src/ is compiled with its own flags from the build's
   compile_commands.json (warnings as errors; no optimisation), by the Windows compiler against
   the same Qt headers: an object for the sources with Windows-only code (ccache, where
   present, makes a second run of unchanged ones quick), and a syntax check of the others in
   batches, each batch one translation unit. Q_OS_WIN is set there, so the Windows-only branches
   are what is checked above all.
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
import threading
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

NOT_DECLARING = {'.', '->', '::', 'return', 'co_return', 'co_await', 'throw', 'new', 'delete',
                 'case', 'else', 'do', 'class', 'struct', None}
NOT_NAMES = {'operator', 'const', 'override', 'noexcept', 'int', 'bool', 'void', 'auto'}


# Tokens of C++ source, enough to follow braces: comments, literals and preprocessor lines
# are single tokens and skipped.
TOKEN = re.compile(r'//[^\n]*|/\*.*?\*/|R"(\w*)\((?:.|\n)*?\)\1"|"(?:\\.|[^"\\])*"'
                   r'|\'(?:\\.|[^\'\\])*\'|#[^\n]*|\w+|\S', re.S)


def local_names(text):
    """The names a source defines for itself alone (in its anonymous namespaces, and file-level
    statics), roughly: two sources sharing one would clash in one batch. Too many names only
    make more batches; one missed costs a halving."""
    tokens = [t.group(0) for t in TOKEN.finditer(text)]
    tokens = [t for t in tokens if not t.startswith(('//', '/*', '#', '"', "'", 'R"'))]
    names = set()
    stack = []  # what each open brace is: 'anon', 'ns', or 'other'
    i = 0
    def in_anon():
        return stack and stack[-1] == 'anon'
    def at_file_level():
        return all(k == 'ns' for k in stack)
    prev = None
    while i < len(tokens):
        t = tokens[i]
        if t == 'namespace':
            j = i + 1
            while j < len(tokens) and tokens[j] not in ('{', ';', '='):
                j += 1
            if j < len(tokens) and tokens[j] == '{':
                stack.append('anon' if j == i + 1 else 'ns')
                i = j + 1
                continue
        if t == '{':
            stack.append('other')
        elif t == '}':
            if stack:
                stack.pop()
        elif in_anon() and re.fullmatch(r'[A-Za-z_]\w*', t):
            nxt = tokens[i + 1] if i + 1 < len(tokens) else ''
            if prev in ('class', 'struct', 'enum', 'union') or (prev == 'using' and nxt == '='):
                names.add(t)
            elif (nxt in ('(', '=', ';', '{', '[') and prev not in NOT_DECLARING
                  and (re.fullmatch(r'\w+', prev) or prev in ('>', '*', '&'))):
                names.add(t)
        elif t == 'static' and at_file_level():
            j = i + 1
            while j < len(tokens) and tokens[j] not in ('(', '=', ';', '{'):
                j += 1
            if j < len(tokens) and re.fullmatch(r'[A-Za-z_]\w*', tokens[j - 1]):
                names.add(tokens[j - 1])
        prev = t
        i += 1
    return {n for n in names if n not in NOT_NAMES and not re.fullmatch(r'Q[A-Z]\w*', n)}


def own_names(source: Path) -> set:
    """What may clash with another source of a batch: its local names, and the classes its own
    header declares (a class of that name in another source's anonymous namespace is
    ambiguous wherever both are seen)."""
    names = local_names(source.read_text())
    header = source.with_suffix(".h")
    if header.exists():
        names |= set(re.findall(r"^\s*class\s+(?:\w+_EXPORT\s+)?(\w+)\b(?!\s*;)",
                                header.read_text(), re.M))
    return names


def batches_of(sources: list, size: int, names) -> list:
    """Sources in batches of at most size, no two in one batch sharing a name."""
    batches = []
    for source in sources:
        own = names(source)
        home = next((b for b in batches if len(b[0]) < size and not (b[1] & own)), None)
        if home is None:
            home = ([], set())
            batches.append(home)
        home[0].append(source)
        home[1].update(own)
    return [batch for batch, _ in batches]


def failing(batch: list, check, pool) -> list:
    """The sources of a batch that fail on their own, with their compiler output: a batch that
    fails is halved until single sources are left."""
    code, text = check(batch)
    if code == 0:
        return []
    if len(batch) == 1:
        return [(batch[0], text)]
    half = len(batch) // 2
    parts = [pool.submit(failing, part, check, pool) for part in (batch[:half], batch[half:])]
    return [found for part in parts for found in part.result()]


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


COMPILERS = threading.BoundedSemaphore(1)


def run(command: list, cwd: str) -> tuple:
    with COMPILERS:
            process = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT, text=True)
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
    global COMPILERS
    COMPILERS = threading.BoundedSemaphore(max(1, args.jobs))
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

    def compile_object(source: Path):
        # An object, whose imports the probe below links.
        entry = entries[os.path.realpath(source)]
        flags = windows_arguments(entry) + extra_includes
        command = [*launcher, compiler, *flags, "-c", "-o", str(objects[source]), str(source)]
        return run(command, entry["directory"])

    # The sources without Windows-only code can only fail to compile, and the time goes to the
    # Qt and QCoro headers and the templates they instantiate: checked a batch at a time as one
    # translation unit, those are parsed and instantiated once per batch, not once per source.
    # A batch that fails is halved until the sources that fail on their own are found, so two
    # sources that merely clash with each other (helpers of the same name in anonymous
    # namespaces) cost a few more compiles and are never reported.
    unity = scratch / "unity"
    unity.mkdir()
    batch_names = iter(range(1 << 30))

    def syntax_check(batch: list) -> tuple:
        entry = entries[os.path.realpath(batch[0])]
        flags = windows_arguments(entry) + extra_includes
        if len(batch) == 1:
            target = str(batch[0])
        else:
            target = str(unity / f"batch{next(batch_names)}.cpp")
            Path(target).write_text("".join(f'#include "{s}"\n' for s in batch))
            # Types of one source's anonymous namespace inside another's coroutine frames
            # are what the batch itself makes, not the code.
            flags = flags + ["-Wno-subobject-linkage"]
        result = run([compiler, *flags, "-fsyntax-only", target], entry["directory"])
        return result

    groups = {}
    for source in sources:
        if source in windows_sources:
            continue
        entry = entries[os.path.realpath(source)]
        key = (entry["directory"], tuple(windows_arguments(entry)))
        groups.setdefault(key, []).append(source)
    # Enough batches to keep every job busy, none so large that one batch is the whole wait;
    # a source joins the first batch that defines none of its own names.
    plain = sum(len(group) for group in groups.values())
    size = max(1, min(24, -(-plain // (2 * max(1, args.jobs)))))
    batches = [batch for group in groups.values() for batch in batches_of(group, size, own_names)]

    failures = []
    # Halving waits on its halves inside the pool, so the pool has threads to spare and the
    # compilers themselves are held to the job count (run() takes a compiler slot).
    # Every halving is two more tasks: room for all of them at once, so none waits for a thread.
    threads = len(windows_sources) + sum(2 * len(batch) for batch in batches) + 1
    with concurrent.futures.ThreadPoolExecutor(max_workers=threads) as pool:
        object_runs = {source: pool.submit(compile_object, source) for source in windows_sources}
        batch_runs = [pool.submit(failing, batch, syntax_check, pool) for batch in batches]
        results = []
        for source, future in object_runs.items():
            code, text = future.result()
            if code != 0:
                results.append((source, text))
        for future in batch_runs:
            results.extend(future.result())
    for source, text in sorted(results):
        failures.append(source)
        print(f"--- {source.relative_to(args.source_dir)}\n{text}")
    print(f"{len(sources) - len(failures)} of {len(sources)} sources compile for Windows "
          f"({len(windows_sources)} with Windows-only code; the others in {len(batches)} "
          f"batches)")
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
