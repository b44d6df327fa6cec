#!/usr/bin/env python3
"""Keeps the READMEs true where they can drift: every number they give is
checked against where it comes from, and the players' README in Russian is
kept in step with the English one.

- Numbers: each number in the prose of either README (not in code, quotes,
  link targets or pictures) is either a fact below, checked against its
  source (the code, the scripts, docs/strength.md, the measured times in
  docs/building.md, the facts of a Debian release), or a label (a cell's
  number, a key, a list's step). A number that is neither fails: check it
  here, or leave it out.
- Code: every command, path and file name the Russian README gives (inline
  code and the lines of its code blocks, comments left aside) is one the
  English README gives too; and every path, file name or command of the
  English sections on installing, the records and uninstalling is in the
  Russian counterpart.
- Numbers again: the Russian sections give the numbers of their English
  counterparts, no more and, where marked, no fewer.
- The game's own texts, quoted «…» in Russian, are texts the English README
  gives.
- The package and installer names carry the project's version, and every
  file either README links to exists.

Usage: check_readmes.py README.md README.ru.md VERSION
"""

import math
import os
import re
import subprocess
import sys

# English section -> its Russian counterparts; "" is the part before the
# first section. SAME: the numbers must agree both ways; else the Russian
# section's numbers are a subset of the English ones.
SECTIONS = {
    "": ([""], "subset"),
    "Install": (["Что нужно", "Установка и запуск в Debian", "Установка в Windows"], "same"),
    "Playing": (["Как играть"], "subset"),
    "Characters": (["Персонажи и их сила"], "same"),
    "Your records": (["Рекорды"], "same"),
    "Accessibility": (["Для незрячих: экранный диктор"], "subset"),
    "Uninstall": (["Удаление"], "same"),
    "Licence": (["Лицензия"], "subset"),
}
# English sections whose paths, file names and commands players need: the
# Russian counterpart gives each of them.
PLAYERS_CODE = ("Install", "Your records", "Uninstall")

# What each Debian release the game is tested on ships, where a README names
# it. Checked on the machine itself when it is that release.
RELEASES = {
    "12": {"orca": "43", "qt": "6.4", "gcc": "12", "clang": "14"},
    "13": {"orca": "48", "qt": "6.8", "gcc": "14", "clang": "19"},
}

failures = []


def fail(message):
    failures.append(message)


def read(root, path):
    with open(os.path.join(root, path), encoding="utf-8") as f:
        return f.read()


def sections(text):
    """{heading: body} for the '## ' sections; '' for the part before."""
    result = {}
    name = ""
    body = []
    for line in text.splitlines():
        if line.startswith("## "):
            result[name] = "\n".join(body)
            name = line[3:].strip()
            body = []
        elif not line.startswith("# "):
            body.append(line)
    result[name] = "\n".join(body)
    return result


def code_of(text):
    """The inline code spans and the code blocks' lines, without comments."""
    found = set()
    prose = []
    in_block = False
    for line in text.splitlines():
        if line.startswith("```"):
            in_block = not in_block
            continue
        if in_block:
            command = re.sub(r"\s+#.*$", "", line).strip()
            if command:
                found.add(command)
        else:
            prose.append(line)
    # An inline span may run over a line break.
    joined = re.sub(r"\s*\n\s*", " ", "\n".join(prose))
    found.update(span.strip() for span in re.findall(r"`([^`]+)`", joined))
    return found


def blank(match):
    """A match replaced by as many spaces (line breaks kept)."""
    return re.sub(r"[^\n]", " ", match.group(0))


def prose_of(text):
    """The text without code, link targets and pictures, in place: what is
    taken out becomes spaces, so positions stay."""
    text = re.sub(r"```.*?```", blank, text, flags=re.S)
    text = re.sub(r"`[^`]*`", blank, text)
    text = re.sub(r"!\[[^\]]*\]\([^)]*\)", blank, text)
    text = re.sub(r"\]\([^)]*\)", lambda m: "]" + blank(m)[1:], text)
    return text


NUMBER = r"(?<![\w.,])\d+(?:[.,]\d+)*(?![\w])"


def numbers_of(text):
    """The numbers of the prose; a decimal comma counts as a point."""
    prose = prose_of(text)
    return {n.replace(",", ".") for n in re.findall(NUMBER, prose)}


def players_code(span):
    """A path, a file name or a command: what a player types or looks for."""
    return bool(re.search(r"[/\\. ~%$]", span))


# --- The sources of the facts -----------------------------------------------


class Sources:
    """What the facts are checked against, read once from the project."""

    def __init__(self, root):
        self.root = root

    def constant(self, path, pattern):
        m = re.search(pattern, read(self.root, path), re.M)
        if not m:
            raise LookupError("%s no longer has %s" % (path, pattern))
        return int(m.group(1))

    def tested_releases(self):
        found = re.findall(r"debian:(\d+):\*", read(self.root, "scripts/install-deps.sh"))
        if not found:
            raise LookupError("scripts/install-deps.sh names no tested release")
        return set(found)

    def measured(self):
        """The figures of docs/building.md's "How long it takes": the
        numbers with their units."""
        doc = read(self.root, "docs/building.md")
        m = re.search(r"^## How long it takes\n(.*?)(?=^## |\Z)", doc, re.S | re.M)
        if not m:
            raise LookupError('docs/building.md has no section "How long it takes"')
        return m.group(1)

    def strength(self):
        """{(level, 'player'|'computer'): (perfect, random_computer_wins)}."""
        rows = {}
        for m in re.finditer(r"^\| (\d) \S+ \| (player|computer) \S+ \| ([\d.]+) \| ([\d.]+) \|",
                             read(self.root, "docs/strength.md"), re.M):
            rows[(m.group(1), m.group(2))] = (float(m.group(3)), float(m.group(4)))
        if len(rows) != 8:
            raise LookupError("docs/strength.md's table has %d rows, not 8" % len(rows))
        return rows

    def characters(self):
        """Each character's name (texts/Shown.h) and level (rules/Characters.h)."""
        shown = re.search(r"CharacterNames\[4\] = \{([^}]*)\}", read(self.root, "texts/Shown.h"))
        if not shown:
            raise LookupError("texts/Shown.h names no characters")
        names = re.findall(r'"([^"]+)"', shown.group(1))
        levels = re.findall(r"\{shown::CharacterNames\[(\d)\], (\d)\}",
                            read(self.root, "rules/Characters.h"))
        return {names[int(index)]: level for index, level in levels}


def decimal(text):
    return float(text.replace(",", "."))


def g(m, *names):
    """The first of the named groups that took part in the match: the
    English and the Russian forms of a fact name their groups apart."""
    for name in names:
        value = m.groupdict().get(name)
        if value is not None:
            return value
    return None


def check_board(m, src):
    n, other = g(m, "n", "n2"), g(m, "m", "m2")
    cells = src.constant("rules/BoardGeometry.h", r"cell <= (\d+)")
    return None if int(n) * int(other) == cells and n == other else \
        "a board of %s × %s, but the game has %d cells" % (n, other, cells)


def check_player(m, src):
    names = read(src.root, "texts/Shown.h")
    return None if ('Player%sName[] = "Игрок %s"' % (m.group("n"), m.group("n"))) in names else \
        "player %s, but texts/Shown.h names no such player" % m.group("n")


def check_releases(m, src):
    tested = src.tested_releases()
    named = {n for n in m.group("a", "b") if n}
    return None if named <= tested else \
        "Debian %s, but the scripts are tested on Debian %s" % (
            " and ".join(sorted(named)), " and ".join(sorted(tested)))


def check_release_fact(what):
    def check(m, src):
        release = m.group("release")
        if release not in RELEASES:
            return "Debian %s is none of the releases this check knows" % release
        wanted = RELEASES[release][what]
        if m.group("v") != wanted:
            return "%s %s on Debian %s, which ships %s" % (what, m.group("v"), release, wanted)
        return None
    return check


def check_window_size(m, src):
    width = src.constant("app/MainWindowLayout.h", r"ClientWidth = (\d+);")
    height = src.constant("app/MainWindowLayout.h", r"ClientHeight = (\d+);")
    return None if (int(m.group("w")), int(m.group("h"))) == (width, height) else \
        "%s × %s below the menu bar, but the window is %d × %d" % (m.group("w"), m.group("h"),
                                                                   width, height)


def check_seconds(path, pattern, what):
    def check(m, src):
        ms = src.constant(path, pattern)
        n = g(m, "n", "n_ru")
        return None if int(n) * 1000 == ms else "%s s for %s, but %s says %d ms" % (n, what, path, ms)
    return check


def check_name_bytes(per_letter):
    def check(m, src):
        capacity = src.constant("records/RecordEntry.h", r"kNameCapacity = (\d+);")
        return None if int(m.group("n")) * per_letter == capacity else \
            "%s letters of %d byte(s) each in a name, but the records keep %d bytes" % (
                m.group("n"), per_letter, capacity)
    return check


def check_time(m, src):
    """A measured time: given in docs/building.md's "How long it takes",
    with its unit, where it is said how and when it was measured."""
    measured = src.measured()
    value = m.group("t").replace(",", ".")
    unit = m.group("u")
    unit = {"с": "s", "мин": "min", "минут": "min", "минуты": "min", "минуту": "min",
            "minutes": "min", "minute": "min"}.get(unit, unit)
    jobs = m.groupdict().get("jobs")
    wanted = r"(?<![\d.])%s %s\b" % (re.escape(value), unit)
    if jobs:
        wanted += r" with %s jobs" % jobs
    if not re.search(wanted, measured):
        return "%s %s%s, which docs/building.md's \"How long it takes\" does not give" % (
            value, unit, " with %s jobs" % jobs if jobs else "")
    return None


def check_cores(m, src):
    measured = src.measured()
    n = g(m, "n", "n_ru")
    return None if re.search(r"\b%s cores\b" % n, measured) else \
        "a %s-core machine, but docs/building.md's times are not of %s cores" % (n, n)


def check_strength_row(m, src):
    rows = src.strength()
    level = src.characters().get(m.group("name"))
    if level != m.group("level"):
        return "%s at level %s, but rules/Characters.h gives %s" % (m.group("name"),
                                                                   m.group("level"), level)
    for side, group in (("player", "first"), ("computer", "second")):
        wanted = rows[(level, side)][0]
        given = decimal(m.group(group))
        if abs(given - round(wanted, 1)) > 1e-9:
            return "%s, %s first: %s %%, but docs/strength.md gives %.6f" % (
                m.group("name"), side, m.group(group), wanted)
    return None


def check_random_first(m, src):
    values = [v[1] for (_, side), v in src.strength().items() if side == "player"]
    n = int(g(m, "n", "n_ru"))
    return None if all(abs(v - n) < 1 for v in values) else \
        "about %d %% against a random player, but docs/strength.md gives %s" % (n, values)


def check_random_second(m, src):
    values = [v[1] for (_, side), v in src.strength().items() if side == "computer"]
    low, high = int(m.group("a")), int(m.group("b"))
    return None if (math.floor(min(values)), math.floor(max(values))) == (low, high) else \
        "%d to %d %% against a random player, but docs/strength.md gives %s" % (low, high, values)


def check_licence(m, src):
    version = re.search(r"Version (\d+),", read(src.root, "LICENSE")).group(1)
    given = g(m, "v", "v2", "v3").split(".")[0]
    return None if given == version else "GPL version %s, but LICENSE is version %s" % (given,
                                                                                        version)


def check_lgpl(m, src):
    folder = os.path.join(src.root, "packaging/windows/licenses")
    names = [n for n in os.listdir(folder) if n.startswith("LGPL-")]
    return None if any(n.startswith("LGPL-%s" % m.group("v")) for n in names) else \
        "LGPL version %s, but the Windows packages ship %s" % (m.group("v"), names)


def check_windows_qt(m, src):
    script = read(src.root, "packaging/windows/build-qt-mingw.sh")
    found = re.search(r"^QT_VERSION=(\d+\.\d+\.\d+)", script, re.M) or \
        re.search(r"qt6-base_(\d+\.\d+\.\d+)", script)
    return None if found and found.group(1) == m.group("v") else \
        "Qt %s in the Windows packages, but packaging/windows/build-qt-mingw.sh builds %s" % (
            m.group("v"), found.group(1) if found else "no version")


def check_windows_versions(m, src):
    manifest = read(src.root, "packaging/windows/velmokrestikinoliki.manifest.in")
    named = set(re.findall(r"<!-- Windows ([\d. and]+) -->", manifest))
    versions = set()
    for entry in named:
        versions.update(re.findall(r"[\d.]+", entry))
    wanted = {m.group("a"), m.group("b")}
    if not wanted <= versions:
        return "Windows %s, but the program's manifest names %s" % (" and ".join(sorted(wanted)),
                                                                   sorted(versions))
    return None


def check_fuzz(what, pattern):
    def check(m, src):
        value = src.constant("tests/accessibility/atspi_fuzz.py", pattern)
        given = int(m.group("n").replace(",", ""))
        return None if given == value else \
            "%s %d, but tests/accessibility/atspi_fuzz.py gives %d" % (what, given, value)
    return check


def check_release_qts(m, src):
    shipped = {facts["qt"] for facts in RELEASES.values()}
    named = {v for v in m.group("a", "b") if v}
    return None if named <= shipped else \
        "Qt %s, but the tested releases ship Qt %s" % (" and ".join(sorted(named)),
                                                       " and ".join(sorted(shipped)))


def check_windows_bits(m, src):
    return None if m.group("n") == "64" and "win64" in read(src.root, "packaging/windows/WindowsPackage.cmake") \
        else "%s-bit Windows, but the Windows packages are win64" % m.group("n")


# (what, pattern, check): every number inside a match of the pattern is
# checked by the check, which returns what is wrong or None.
FACTS = [
    ("the board", r"(?P<n>\d) × (?P<m>\d) board|поле (?P<n2>\d) × (?P<m2>\d)", check_board),
    ("a player", r"\b(?:[Pp]layer|name) (?P<n>[12])\b", check_player),
    ("the tested releases",
     r"Debian (?P<a>\d+)(?:,? (?:or|and|или|и) (?:Debian )?(?P<b>\d+)(?!\d|[.,]\d)"
     r"(?!\s+(?:s|с|min|мин|minutes?|минут\w*)\b))?",
     check_releases),
    ("Orca on a release", r"Orca (?P<v>\d+)\b(?=[^.]*?Debian (?P<release>\d+))", check_release_fact("orca")),
    ("the window's size", r"(?P<w>\d+) × (?P<h>\d+) (?:px|пиксел)", check_window_size),
    ("the pause after a win", r"(?P<n>\d+)-second pause|через (?P<n_ru>\d+) секунд",
     check_seconds("game/Game.cpp", r"WinPauseMs = (\d+);", "the pause after a win")),
    ("the retry of unsaved rounds", r"every (?P<n>\d+) seconds|каждые (?P<n_ru>\d+)\s+секунд",
     check_seconds("app/UnbookedRetry.h", r"kRetryEvery\{(\d+)\}", "the retry of unsaved rounds")),
    ("a name's bytes", r"(?P<n>\d+) (?:bytes|байт)", check_name_bytes(1)),
    ("a name's Cyrillic letters", r"(?P<n>\d+) (?:Cyrillic letters|русских букв)", check_name_bytes(2)),
    ("a name's Latin letters", r"(?P<n>\d+) (?:Latin|латинских)", check_name_bytes(1)),
    ("a measured time",
     r"(?<!within )(?<![\d.,])(?P<t>\d+(?:[.,]\d+)?)\s+(?P<u>s|min|minutes?|с|мин|минуты?|минут|минуту)\b"
     r"(?: with (?P<jobs>\d+) jobs)?",
     check_time),
    ("the machine measured on", r"(?P<n>\d+)-core|(?P<n_ru>\d+) ядрами", check_cores),
    ("a row of the strength table",
     r"\| (?P<level>\d) (?P<name>\S+) \| (?P<first>[\d.,]+) % \| (?P<second>[\d.,]+) % \|",
     check_strength_row),
    ("the random player, moving first", r"about (?P<n>\d+) % of the rounds|около (?P<n_ru>\d+) % партий",
     check_random_first),
    ("the random player, moving second", r"(?P<a>\d+)(?: to |–)(?P<b>\d+) %", check_random_second),
    ("the licence", r"GPL-(?P<v>\d+(?:\.\d+)?)-or-later|License, version (?P<v2>\d+)|License версии (?P<v3>\d+)",
     check_licence),
    ("the LGPL of Qt's DLLs", r"LGPL version (?P<v>\d+)", check_lgpl),
    ("Qt of the Windows packages", r"Qt (?P<v>\d+\.\d+\.\d+)'s DLLs", check_windows_qt),
    ("the Windows versions", r"Windows (?P<a>\d+) (?:or|и|или) (?P<b>\d+)", check_windows_versions),
    ("the Windows bits", r"(?P<n>\d+)-(?:bit|битн)", check_windows_bits),
    ("the Qt of the tested releases", r"Qt (?P<a>\d+\.\d+)(?![.\d])(?: and (?P<b>\d+\.\d+)(?![.\d]))?",
     check_release_qts),
    ("the accessibility fuzz's requests", r"(?P<n>\d{1,3}(?:,\d{3})*) requests of its own",
     check_fuzz("requests", r"^REQUESTS = (\d+)")),
    ("the accessibility fuzz's guard", r"answered within (?P<n>\d+) s\b",
     check_fuzz("an answer within", r"^GUARD = (\d+)")),
]

# Numbers that name rather than count; they cannot drift.
LABELS = [
    ("a step of a numbered list", r"^\s*\d+\.(?= )"),
    ("the cells' numbers, row by row", r"1 2 3 (?:on top|сверху), 4 5 6, 7 8 9"),
    ("Orca's keypad keys", r"7/8/9 (?:and|и) 4/6"),
    ("Orca's keypad keys, one by one", r"keypad 4 or 6|клавиш[аи] 4 или 6"),
    ("a player or character in a table's first column", r"^\| \d (?=\S)"),
]


def check_numbers(readme, text, src):
    """Every number of the README's prose is a fact that holds or a label."""
    prose = prose_of(text)
    # Quoted texts (the game's, the desktop's, a screen reader's) are texts.
    prose = re.sub(r'"[^"\n]*(?:\n[^"\n]*)?"', blank, prose)
    prose = re.sub(r"«[^»]*»", blank, prose)
    # A line break inside a phrase counts as a space.
    flat = prose.replace("\n", " ")
    covered = set()
    for what, pattern, check in FACTS:
        for m in re.finditer(pattern, flat):
            try:
                problem = check(m, src)
            except (LookupError, OSError) as error:
                problem = "cannot be checked: %s" % error
            if problem:
                fail("%s: %s (%s): %s" % (readme, what, m.group(0), problem))
            covered.update(range(m.start(), m.end()))
    for what, pattern in LABELS:
        for m in re.finditer(pattern, prose, re.M):
            covered.update(range(m.start(), m.end()))
    for m in re.finditer(NUMBER, prose):
        if not covered.intersection(range(m.start(), m.end())):
            context = re.sub(r"\s+", " ", flat[max(0, m.start() - 40):m.end() + 30]).strip()
            fail("%s: the number %s (\"…%s…\") is checked by nothing: check it in "
                 "tests/readme/check_readmes.py, or leave it out" % (readme, m.group(0), context))


def check_release_table():
    """RELEASES against the machine, when it is one of them."""
    try:
        os_release = open("/etc/os-release", encoding="utf-8").read()
    except OSError:
        return
    m = re.search(r'^VERSION_ID="?(\d+)"?$', os_release, re.M)
    if not re.search(r"^ID=debian$", os_release, re.M) or not m or m.group(1) not in RELEASES:
        return
    facts = RELEASES[m.group(1)]
    for package, what in (("orca", "orca"), ("libqt6core6", "qt"), ("libqt6core6t64", "qt"),
                          ("g++", "gcc"), ("clang", "clang")):
        try:
            status = subprocess.run(["dpkg-query", "-W", "-f=${Status} ${Version}", package],
                                    capture_output=True, text=True, check=True).stdout
        except (OSError, subprocess.CalledProcessError):
            continue
        if not status.startswith("install ok installed "):
            continue
        version = re.sub(r"^\d+:", "", status.split()[-1])
        if not (version == facts[what] or version.startswith(facts[what] + ".") or
                version.startswith(facts[what] + "-") or version.startswith(facts[what] + "+")):
            fail("this check says Debian %s ships %s %s, but here %s is %s" % (
                m.group(1), what, facts[what], package, version))


def main():
    english_path, russian_path, version = sys.argv[1:4]
    english = open(english_path, encoding="utf-8").read()
    russian = open(russian_path, encoding="utf-8").read()
    root = os.path.dirname(os.path.abspath(english_path))
    src = Sources(root)
    check_numbers("README.md", english, src)
    check_numbers("README.ru.md", russian, src)
    check_release_table()

    en = sections(english)
    ru = sections(russian)
    for name, (counterparts, _) in SECTIONS.items():
        if name not in en:
            fail("README.md has no section %r" % name)
        for counterpart in counterparts:
            if counterpart not in ru:
                fail("README.ru.md has no section %r" % counterpart)
    if failures:
        return

    english_code = code_of(english)
    for span in sorted(code_of(russian) - english_code):
        fail("README.ru.md gives `%s`, which README.md does not" % span)

    for name, (counterparts, rule) in SECTIONS.items():
        ru_text = "\n".join(ru[c] for c in counterparts)
        if name in PLAYERS_CODE:
            for span in sorted(c for c in code_of(en[name]) - code_of(ru_text) if players_code(c)):
                fail("README.md's %r gives `%s`, which README.ru.md's %s do not" %
                     (name, span, " / ".join(counterparts)))
        en_numbers = numbers_of(en[name])
        ru_numbers = numbers_of(ru_text)
        for number in sorted(ru_numbers - en_numbers):
            fail("README.ru.md's %s give the number %s, which README.md's %r does not" %
                 (" / ".join(counterparts), number, name))
        if rule == "same":
            for number in sorted(en_numbers - ru_numbers):
                fail("README.md's %r gives the number %s, which README.ru.md's %s do not" %
                     (name, number, " / ".join(counterparts)))

    english_words = re.sub(r"\s+", " ", english)
    for quoted in re.findall(r"«([^»]+)»", re.sub(r"\s+", " ", prose_of(russian))):
        if quoted.replace(" …", "") not in english_words:
            fail("README.ru.md quotes «%s», which README.md does not give" % quoted)

    for span in code_of(english) | code_of(russian):
        for named in re.findall(r"velmokrestikinoliki[_-](\d+(?:\.\d+)+)", span):
            if named != version:
                fail("`%s` names version %s, the project is %s" % (span, named, version))

    for path, text in ((english_path, english), (russian_path, russian)):
        folder = os.path.dirname(os.path.abspath(path))
        for target in re.findall(r"\]\(([^)#\s]+)(?:#[^)]*)?\)", text):
            if "://" not in target and not os.path.exists(os.path.join(folder, target)):
                fail("%s links to %s, which is not there" % (os.path.basename(path), target))


if __name__ == "__main__":
    main()
    for failure in failures:
        print("FAIL: " + failure, file=sys.stderr)
    if failures:
        sys.exit(1)
    print("the READMEs agree, with each other and with what they describe")
