# Glyphora application script "crypto", run in __main__ after "gui": the
# integrity side of the documents. It gives symdoc the digest that seals every
# saved ".sym" file and refuses damaged ones, and offers two helpers for the
# script console. Keep this file ASCII: it is stored scrambled byte by byte.

import json

import symdigest
import symdoc

symdoc.set_integrity(symdigest)


def SymFileDigest(path):
    """The digest a document carries, or "" when it has none or is unreadable."""
    try:
        with open(path, "rb") as fh:
            doc = json.loads(fh.read(symdoc.MAX_BYTES + 1).decode("utf-8-sig"))
    except (OSError, ValueError, RecursionError):
        return ""
    digest = doc.get(symdigest.SEAL_KEY, "") if isinstance(doc, dict) else ""
    return digest if isinstance(digest, str) else ""


def VerifySymFile(path):
    """True when the document is intact, False when damaged or unreadable,
    None when it carries no digest (written by hand)."""
    try:
        with open(path, "rb") as fh:
            doc = json.loads(fh.read(symdoc.MAX_BYTES + 1).decode("utf-8-sig"))
    except (OSError, ValueError, RecursionError):
        return False
    if not isinstance(doc, dict):
        return False
    return symdigest.verify(doc)
