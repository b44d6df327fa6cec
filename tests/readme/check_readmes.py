#!/usr/bin/env python3
"""Keeps the players' README in Russian in step with the English one: the
facts that can drift between them are compared section by section.

- Code: every command, path and file name the Russian README gives (inline
  code and the lines of its code blocks, comments left aside) is one the
  English README gives too; and every path, file name or command of the
  English sections on installing, the records and uninstalling is in the
  Russian counterpart.
- Numbers: the Russian sections give the numbers of their English
  counterparts, no more and, where marked, no fewer (the strength table, the
  build times, the name's length in bytes).
- The game's own texts, quoted «…» in Russian, are texts the English README
  gives.
- The package and installer names carry the project's version, and every
  file the Russian README links to exists.

Usage: check_readmes.py README.md README.ru.md VERSION
"""

import os
import re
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

failures = []


def fail(message):
    failures.append(message)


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


def prose_of(text):
    """The text without code, link targets and pictures."""
    text = re.sub(r"```.*?```", " ", text, flags=re.S)
    text = re.sub(r"`[^`]*`", " ", text)
    text = re.sub(r"!\[[^\]]*\]\([^)]*\)", " ", text)
    text = re.sub(r"\]\([^)]*\)", "]", text)
    return text


def numbers_of(text):
    """The numbers of the prose; a decimal comma counts as a point."""
    prose = prose_of(text)
    return {n.replace(",", ".") for n in re.findall(r"(?<![\w.,])\d+(?:[.,]\d+)*(?![\w])", prose)}


def players_code(span):
    """A path, a file name or a command: what a player types or looks for."""
    return bool(re.search(r"[/\\. ~%$]", span))


def main():
    english_path, russian_path, version = sys.argv[1:4]
    english = open(english_path, encoding="utf-8").read()
    russian = open(russian_path, encoding="utf-8").read()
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

    folder = os.path.dirname(os.path.abspath(russian_path))
    for target in re.findall(r"\]\(([^)#\s]+)(?:#[^)]*)?\)", russian):
        if "://" not in target and not os.path.exists(os.path.join(folder, target)):
            fail("README.ru.md links to %s, which is not there" % target)


if __name__ == "__main__":
    main()
    for failure in failures:
        print("FAIL: " + failure, file=sys.stderr)
    if failures:
        sys.exit(1)
    print("the READMEs agree")
