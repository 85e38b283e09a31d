"""Build step: the character data for the program folder, so that the first
start of a new account has nothing to build.

usage: build_chardata.py PROGRAM_DIR
Builds PROGRAM_DIR/data/chardata.sqlite3 from the system's Unicode files and,
when PROGRAM_DIR/data/cedict_ts.u8 exists, CC-CEDICT, with the modules of
PROGRAM_DIR/Libs and the same signature the program checks at start. The file
is left read-only, with its digest beside it, which lets the program trust it
without reading it through. Nothing of the build's place or time goes into the
file: two builds from the same sources give the same bytes.
"""

import os
import sqlite3
import sys

program_dir = os.path.abspath(sys.argv[1])
sys.path.insert(0, os.path.join(program_dir, "Libs"))
sys.dont_write_bytecode = True

import app_paths  # noqa: E402
import unihan_data  # noqa: E402

cedict = os.path.join(program_dir, "data", "cedict_ts.u8")
target = os.path.join(program_dir, "data", unihan_data.DB_NAME)
os.makedirs(os.path.dirname(target), exist_ok=True)
if os.path.exists(target):
    os.chmod(target, 0o600)
unihan_data.build(target, app_paths.unicode_dir(), cedict if os.path.isfile(cedict) else None)
# The same rows can land on other pages, depending on the order the builder's
# sets and threads happened to give them: VACUUM writes the file anew in the
# tables' key order, so the same content is always the same bytes.
conn = sqlite3.connect(target)
try:
    conn.execute("VACUUM")
finally:
    conn.close()
os.chmod(target, 0o444)
unihan_data.write_digest(target)
