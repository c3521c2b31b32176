#!/usr/bin/env python3
"""Finds two coroutine forms that g++ 12 with QCoro 0.8 gets wrong.

1. A braced or designated temporary, or a capturing lambda, in the statement of a co_await:
   g++ 12 destroys a copy of it that was never constructed. Name the value on its own line.
2. `co_return x;` where x is a member, a global, a non-const reference or reached through a
   pointer: QCoro's return_value moves from it. Copy it into a local first.

And in the product (src/), outside the helpers that implement them (HELPERS), two forms of
start-and-forget that bypass those helpers:

3. A raw `.then(` on a task: use StartedTask::logFailures / reportFailures or UiAction::run, so
   that a failure is logged or shown and never leaves the continuation.
4. An empty `catch (...) {}`: it swallows every failure unseen. Log it, or say in a comment
   inside it why nothing is to be done.

The scan is a heuristic over the source text (comments and literals blanked, brackets matched);
it knows nothing of types, so it judges names by where they are declared.

Usage: check_coroutines.py [PATH ...]   (defaults to src, tests, tools and bench)
Exit status 1 when anything is found; each finding is printed as file:line: message.
"""

import os
import re
import sys

SOURCE_SUFFIXES = (".cpp", ".h", ".hpp", ".cc")
DEFAULT_ROOTS = ("src", "tests", "tools", "bench")
# The start-and-forget helpers and the error handler, which the product rules leave to them.
HELPERS = ("src/core/errors/started_task.cpp", "src/core/errors/started_task.h",
           "src/core/errors/error_handler.cpp", "src/shared/actions/ui_action.cpp",
           "src/shared/actions/ui_action.h")
RAW_THEN = re.compile(r"(?:\.|->)\s*then\s*\(")
EMPTY_CATCH_ALL = re.compile(r"\bcatch\s*\(\s*\.\.\.\s*\)\s*\{\s*\}")

CONTROL_KEYWORDS = {"if", "for", "while", "switch", "catch"}
BLOCK_WORDS = {"else", "do", "try", "const", "override", "noexcept", "final", "mutable"}
# Words after which a `[` opens a lambda rather than indexing something.
EXPRESSION_WORDS = {"return", "co_return", "co_await", "co_yield", "throw", "case", "else"}
NOT_A_TYPE = EXPRESSION_WORDS | {"delete", "new", "goto", "emit", "sizeof", "using", "typedef"}
LITERAL_NAMES = {"true", "false", "nullptr", "this"}
ALLOW_MARK = "coroutine-check: allow"

TOKEN = re.compile(
    r"\s+|(?P<word>[A-Za-z_]\w*)|(?P<number>\d[\w.']*)|(?P<op>->|::|&&|\|\||[-+*/%<>=!&|^~?:;,.#])"
    r"|(?P<open>[(\[{])|(?P<close>[)\]}])|(?P<other>.)",
    re.S,
)


def blank_comments_and_literals(text):
    """Comments, strings and characters become spaces (line breaks kept), so brackets match."""
    out = []
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not text[i - 1].isalnum()):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = text.find(")" + m.group(1) + '"', i)
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append('""' + re.sub(r"[^\n]", " ", text[i + 2 : j]))
            i = j
        elif c in "\"'":
            if c == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum():
                out.append(" ")  # a digit separator
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(c + " " * (j - i - 2) + c if j - i >= 2 else c)
            i = j
        elif c == "#" and (i == 0 or text[text.rfind("\n", 0, i) + 1 : i].strip() == ""):
            # A preprocessor line (with its continuations) takes part in no statement.
            j = i
            while True:
                k = text.find("\n", j)
                if k < 0:
                    k = n
                    break
                if text[k - 1] != "\\":
                    break
                j = k + 1
            out.append(re.sub(r"[^\n]", " ", text[i:k]))
            i = k
        else:
            out.append(c)
            i += 1
    return "".join(out)


class Node:
    """A token, or a bracket group holding its children."""

    def __init__(self, kind, text, pos, parent=None):
        self.kind = kind  # word, number, op, other, group
        self.text = text  # the token, or the opening bracket of a group
        self.pos = pos
        self.end = pos
        self.parent = parent
        self.children = []
        self.index = 0  # position among the parent's children


def parse(text):
    root = Node("group", "", 0)
    current = root
    for m in TOKEN.finditer(text):
        kind = m.lastgroup
        if kind is None:
            continue
        value = m.group(kind)
        if kind == "open":
            node = Node("group", value, m.start(), current)
            node.index = len(current.children)
            current.children.append(node)
            current = node
        elif kind == "close":
            if current.parent is not None:
                current.end = m.end()
                current = current.parent
        else:
            node = Node(kind, value, m.start(), current)
            node.index = len(current.children)
            current.children.append(node)
    return root


def previous(node, steps=1):
    if node.parent is None:
        return None
    i = node.index - steps
    return node.parent.children[i] if i >= 0 else None


def is_word(node, words=None):
    return node is not None and node.kind == "word" and (words is None or node.text in words)


def is_group(node, bracket):
    return node is not None and node.kind == "group" and node.text == bracket


def lambda_intro_of(brace):
    """The `[...]` group of the lambda whose body this `{` is, or None."""
    node = previous(brace)
    # Trailing return type: `-> Type<...>`.
    steps = 1
    probe = node
    while probe is not None and (probe.kind == "word" or probe.text in ("::", "<", ">", ",", "*", "&")):
        steps += 1
        probe = previous(brace, steps)
    if probe is not None and probe.text == "->":
        node = previous(brace, steps + 1)
        steps += 1
    else:
        steps = 1
        node = previous(brace)
    while is_word(node, {"mutable", "noexcept", "constexpr"}):
        steps += 1
        node = previous(brace, steps)
    if is_group(node, "("):
        steps += 1
        node = previous(brace, steps)
    if is_group(node, "[") and opens_lambda(node):
        return node
    return None


def opens_lambda(bracket):
    before = previous(bracket)
    if before is None:
        return True
    if before.kind == "word":
        return before.text in EXPRESSION_WORDS
    if before.kind == "number":
        return False
    return before.text not in (")", "]") and not (before.kind == "group" and before.text in "([")


def control_paren(paren):
    before = previous(paren)
    return is_word(before, CONTROL_KEYWORDS)


def brace_kind(brace):
    """'lambda', 'block' (a function body or a compound statement) or 'init'."""
    if not hasattr(brace, "kind_cache"):
        brace.kind_cache = _brace_kind(brace)
    return brace.kind_cache


def _brace_kind(brace):
    if brace.parent is None:
        return "block"
    if lambda_intro_of(brace) is not None:
        return "lambda"
    before = previous(brace)
    if before is None:
        return "block" if brace.parent.text in ("", "{") else "init"
    if before.kind == "group" and before.text == "(":
        return "block"
    if before.kind == "group" and before.text == "{":
        return "block" if brace.parent.text in ("", "{") and brace_kind(before) == "block" else "init"
    if before.text in (";", ":"):
        return "block"
    if is_word(before, BLOCK_WORDS):
        return "block"
    if is_word(before) and brace.parent.text in ("", "{"):
        # `namespace x {`, `class X {`, `struct S : Base {` at file or class level.
        head = statement_start(brace)
        words = [n.text for n in brace.parent.children[head : brace.index] if n.kind == "word"]
        if any(w in ("namespace", "class", "struct", "union", "enum") for w in words):
            return "block"
    return "init"


def statement_start(node):
    """Index, among the siblings, of the first node of the statement holding `node`."""
    siblings = node.parent.children
    i = node.index
    while i > 0:
        prev = siblings[i - 1]
        if prev.text == ";":
            break
        if prev.kind == "group" and prev.text == "{" and brace_kind(prev) == "block":
            break
        if prev.kind == "op" and prev.text == ":" and i >= 2 and is_word(siblings[i - 2], {"public", "private", "protected", "default"}):
            break
        i -= 1
    return i


def statement_end(node):
    siblings = node.parent.children
    i = node.index
    while i < len(siblings):
        cur = siblings[i]
        if cur.text == ";":
            return i
        if cur.kind == "group" and cur.text == "{" and brace_kind(cur) == "block":
            return i
        i += 1
    return i


def enclosing_scope(node):
    """The innermost block or lambda body holding the node, and the statement's own level."""
    level = node
    while level.parent is not None:
        parent = level.parent
        if parent.text == "{" and brace_kind(parent) in ("block", "lambda"):
            return parent, level
        if parent.parent is None:
            return parent, level
        level = parent
    return level, node


def walk(nodes, skip_lambda_bodies=True):
    for node in nodes:
        yield node
        if node.kind == "group":
            if skip_lambda_bodies and node.text == "{" and brace_kind(node) == "lambda":
                continue
            yield from walk(node.children, skip_lambda_bodies)


def line_of(text, pos):
    return text.count("\n", 0, pos) + 1


def check_awaits(tree, report):
    seen = set()
    for node in walk(tree.children, skip_lambda_bodies=False):
        if not is_word(node, {"co_await"}):
            continue
        scope, level = enclosing_scope(node)
        start = statement_start(level)
        end = statement_end(level)
        key = (scope.pos, start)
        if key in seen:
            continue
        seen.add(key)
        statement = scope.children[start:end]
        # The co_await inside a braced temporary counts as well.
        inner = node.parent
        while inner is not None and inner is not scope:
            if inner.text == "{" and brace_kind(inner) == "init":
                report(inner.pos, "braced temporary holding a co_await")
                break
            inner = inner.parent
        for item in walk(statement):
            if item.kind != "group":
                continue
            if item.text == "{" and brace_kind(item) == "init":
                report(item.pos, "braced or designated temporary inside a co_await statement")
                break
            if item.text == "[" and opens_lambda(item) and item.children:
                report(item.pos, "capturing lambda inside a co_await statement")
                break


def function_of(node):
    """The body `{` of the function or lambda holding the node, and its parameter group."""
    group = node.parent
    while group is not None:
        if group.text == "{":
            kind = brace_kind(group)
            if kind == "lambda":
                intro = lambda_intro_of(group)
                after = intro.parent.children[intro.index + 1] if intro.index + 1 < len(intro.parent.children) else None
                return group, after if is_group(after, "(") else None
            if kind == "block":
                steps = 1
                before = previous(group)
                while is_word(before, BLOCK_WORDS):
                    steps += 1
                    before = previous(group, steps)
                if is_group(before, "(") and not control_paren(before):
                    return group, before
        group = group.parent
    return None, None


def declared_names(text):
    """name -> 'value' | 'ref' | 'const-ref' for each declaration found in the text."""
    names = {}
    pattern = re.compile(
        r"(?P<type>(?:\b(?:const|constexpr|static|volatile)\s+)*[A-Za-z_][\w:]*(?:\s*<[^;{}]*?>)?"
        r"(?:\s*(?:const|\*))*)\s*(?P<ref>&&|&|\*)?\s*\b(?P<name>[A-Za-z_]\w*)\s*(?=[=;{(:,)\[])"
    )
    for m in pattern.finditer(text):
        type_text = m.group("type").strip()
        first = type_text.split()[0] if type_text else ""
        last_word = re.findall(r"[A-Za-z_]\w*", type_text)
        if not last_word or last_word[-1] in NOT_A_TYPE or first in NOT_A_TYPE:
            continue
        if last_word[-1] in CONTROL_KEYWORDS or m.group("name") in NOT_A_TYPE | CONTROL_KEYWORDS:
            continue
        ref = m.group("ref")
        if ref in ("&", "&&"):
            names[m.group("name")] = "const-ref" if re.search(r"\bconst\b", type_text) and ref == "&" else "ref"
        elif ref == "*" or type_text.endswith("*"):
            names[m.group("name")] = "pointer"
        else:
            names[m.group("name")] = "value"
    for m in re.finditer(r"\bauto\s*(?P<ref>&&|&)?\s*\[(?P<names>[^\]]*)\]", text):
        const = re.search(r"\bconst\s+auto\s*$", text[: m.start() + 4])
        for name in re.findall(r"[A-Za-z_]\w*", m.group("names")):
            if not m.group("ref"):
                names[name] = "value"
            else:
                names[name] = "const-ref" if const and m.group("ref") == "&" else "ref"
    return names


def parameters(text, paren):
    if paren is None:
        return {}
    inner = text[paren.pos + 1 : paren.end - 1]
    result = {}
    depth = 0
    part = []
    pieces = []
    for c in inner:
        if c in "(<[{":
            depth += 1
        elif c in ")>]}":
            depth -= 1
        if c == "," and depth == 0:
            pieces.append("".join(part))
            part = []
        else:
            part.append(c)
    pieces.append("".join(part))
    for piece in pieces:
        piece = piece.split("=")[0].strip()
        m = re.search(r"([A-Za-z_]\w*)\s*$", piece)
        if not m:
            continue
        name = m.group(1)
        type_text = piece[: m.start()]
        if "&" in type_text:
            result[name] = "const-ref" if re.search(r"\bconst\b", type_text) and "&&" not in type_text else "ref"
        else:
            result[name] = "value"
    return result


def check_returns(text, tree, report):
    for node in walk(tree.children, skip_lambda_bodies=False):
        if not is_word(node, {"co_return"}):
            continue
        siblings = node.parent.children
        j = node.index + 1
        expr = []
        while j < len(siblings) and siblings[j].text != ";":
            expr.append(siblings[j])
            j += 1
        if not expr or is_word(expr[0], {"co_await"}):
            continue
        # Only a plain lvalue path: names, `.`, `->`, `::`, `[...]` and a leading `*`.
        if any(n.kind == "group" and n.text != "[" for n in expr):
            continue
        if any(n.kind == "op" and n.text not in (".", "->", "::", "*") for n in expr):
            continue
        if any(n.kind == "number" or n.kind == "other" for n in expr):
            continue
        deref = expr[0].text == "*"
        path = expr[1:] if deref else expr
        if not path or path[0].kind != "word":
            continue
        root = path[0].text
        if root in LITERAL_NAMES - {"this"} and len(path) == 1:
            continue
        if len(path) > 1 and path[1].text == "::":
            continue  # a qualified name: an enumerator or a constant
        if root == "this" and not deref:
            report(node.pos, "co_return of a member moves from it; copy it into a local first")
            continue
        if deref or any(n.text == "->" for n in path):
            report(node.pos, "co_return through a pointer moves from the object it points to")
            continue
        if re.fullmatch(r"k[A-Z]\w*", root):
            continue
        body, params = function_of(node)
        locals_ = {}
        if body is not None:
            locals_ = declared_names(text[body.pos + 1 : node.pos])
        params_ = parameters(text, params)
        kind = locals_.get(root) or params_.get(root)
        if kind in ("value", "const-ref", "pointer"):
            continue
        if kind == "ref":
            report(node.pos, "co_return of a non-const reference moves from what it refers to")
            continue
        report(node.pos, "co_return of a member or global moves from it; copy it into a local first")


def is_product(path):
    """True for a source of the product (under src/) other than the helpers; `path` is relative
    to the repository, with forward slashes."""
    return path.startswith("src/") and path not in HELPERS


def check_started_work(text, clean, report):
    for match in RAW_THEN.finditer(clean):
        report(match.start(), "raw .then( on a task; start it with StartedTask::logFailures, "
                              "StartedTask::reportFailures or UiAction::run")
    for match in EMPTY_CATCH_ALL.finditer(clean):
        # A comment inside says why nothing is done.
        if "//" in text[match.start() : match.end()] or "/*" in text[match.start() : match.end()]:
            continue
        report(match.start(), "empty catch (...) {} swallows every failure unseen; log it, or say "
                              "in a comment inside it why nothing is done")


def check_text(text, path=None):
    """The findings of one source text as (line, message). `path` (relative to the repository)
    decides whether the product's rules apply; without it they do."""
    clean = blank_comments_and_literals(text)
    tree = parse(clean)
    findings = []

    def report(pos, message):
        findings.append((line_of(clean, pos), message))

    check_awaits(tree, report)
    check_returns(clean, tree, report)
    if path is None or is_product(path):
        check_started_work(text, clean, report)
    # A line may keep a form on purpose (a compiler probe) when it says so.
    lines = text.splitlines()
    allowed = {n for n, line in enumerate(lines, start=1) if ALLOW_MARK in line}
    return sorted({(line, m) for line, m in findings if line not in allowed})


def source_files(paths):
    for path in paths:
        if os.path.isfile(path):
            yield path
            continue
        for folder, _, files in os.walk(path):
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.join(folder, name)


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    repo = os.path.dirname(here)
    paths = argv[1:] or [os.path.join(repo, root) for root in DEFAULT_ROOTS]
    count = 0
    for path in source_files(paths):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        relative = os.path.relpath(path, repo).replace(os.sep, "/")
        if "co_" not in text and not is_product(relative):
            continue
        for line, message in check_text(text, relative):
            print(f"{relative}:{line}: {message}", flush=True)
            count += 1
    if count:
        print(f"{count} finding(s): coroutine forms that g++ 12 / QCoro 0.8 get wrong, or work started past its helpers", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
