"""Integrity seal of ".sym" documents: a SHA-256 digest over the document's
canonical JSON form (sorted keys, no spaces, UTF-8), stored beside the content.
It catches truncated or damaged files; it is not a signature."""

import hashlib
import json

SEAL_KEY = "digest"
PREFIX = "sha256:"


def canonical(document):
    body = dict((k, v) for k, v in document.items() if k != SEAL_KEY)
    return json.dumps(body, sort_keys=True, ensure_ascii=False, separators=(",", ":"),
                      allow_nan=False).encode("utf-8")


def seal(document):
    """DOCUMENT with its digest added."""
    out = dict(document)
    out[SEAL_KEY] = PREFIX + hashlib.sha256(canonical(document)).hexdigest()
    return out


def verify(document):
    """True when the digest matches, False when it does not, None when there is none."""
    digest = document.get(SEAL_KEY)
    if digest is None:
        return None
    if not isinstance(digest, str) or not digest.startswith(PREFIX):
        return False
    return digest[len(PREFIX):] == hashlib.sha256(canonical(document)).hexdigest()
