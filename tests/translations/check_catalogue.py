#!/usr/bin/env python3
"""The interface catalogues against the sources.

1. Every entry of each committed catalogue is translated: no unfinished, empty or vanished entry, the
   same %1 %2 ... markers as its source text, and a keyboard accelerator where the source has one.
2. Every text the sources give to tr() (or mark with QT_TR_NOOP / QT_TRANSLATE_NOOP) is in each
   catalogue, so that a new text nobody translated fails here with its text and file.

Usage: check_catalogue.py LUPDATE SOURCE_ROOT CATALOGUE...
"""
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

PLACEHOLDER = re.compile(r"%(\d+)")
# An accelerator is "&" before a character other than "&" ("&&" is a literal ampersand).
ACCELERATOR = re.compile(r"&(?!&)\S")


def messages(path):
    """(context, source, translation element, location) for every message of a .ts file."""
    root = ET.parse(path).getroot()
    for context in root.iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            location = message.find("location")
            where = ""
            if location is not None:
                file = os.path.normpath(os.path.join(os.path.dirname(path), location.get("filename", "")))
                where = "%s:%s" % (file, location.get("line", ""))
            yield name, message.findtext("source") or "", message.find("translation"), where


def check_entries(catalogue):
    faults = []
    for context, source, translation, _ in messages(catalogue):
        label = "%s: %s %r" % (os.path.basename(catalogue), context, source)
        kind = translation.get("type") if translation is not None else "missing"
        texts = [translation.text or ""] if translation is not None else [""]
        if translation is not None and translation.findall("numerusform"):
            texts = [form.text or "" for form in translation.findall("numerusform")]
        if kind in ("unfinished", "vanished", "obsolete", "missing"):
            faults.append("%s is %s" % (label, kind))
            continue
        for text in texts:
            if not text.strip() and source.strip():
                faults.append("%s has an empty translation" % label)
            elif sorted(set(PLACEHOLDER.findall(text))) != sorted(set(PLACEHOLDER.findall(source))):
                faults.append("%s: the translation %r has other %%N markers" % (label, text))
            elif ACCELERATOR.search(source) and not ACCELERATOR.search(text):
                faults.append("%s: the translation %r lost the keyboard accelerator" % (label, text))
    return faults


def check_coverage(lupdate, root, catalogue):
    known = {(context, source) for context, source, _, _ in messages(catalogue)}
    with tempfile.TemporaryDirectory() as scratch:
        fresh = os.path.join(scratch, "fresh.ts")
        # The same folders and options as tools/update-translations.sh, with the places kept.
        command = [lupdate, "-silent", "-locations", "absolute", "-extensions", "cpp,h", "-I", root,
                   os.path.join(root, "app"), os.path.join(root, "browse"), "-ts", fresh]
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
        return ["%s: %s %r is not in %s; run tools/update-translations.sh and translate it"
                % (where or "?", context, source, os.path.basename(catalogue))
                for context, source, _, where in messages(fresh) if (context, source) not in known]


def main():
    if len(sys.argv) < 4:
        print(__doc__)
        return 2
    lupdate, root, catalogues = sys.argv[1], sys.argv[2], sys.argv[3:]
    faults = []
    for catalogue in catalogues:
        faults += check_entries(catalogue)
        faults += check_coverage(lupdate, root, catalogue)
    for fault in faults:
        print(fault)
    total = sum(1 for catalogue in catalogues for _ in messages(catalogue))
    print("%d entries in %d catalogue(s), %d fault(s)" % (total, len(catalogues), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
