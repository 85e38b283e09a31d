"""Integrity seal of ".sym" documents: a SHA-256 digest over the document's
canonical JSON form (sorted keys, no spaces, UTF-8), stored beside the content.
It catches truncated or damaged files; it is not a signature."""

import hashlib
import json
import os
import re

SEAL_KEY = "digest"
PREFIX = "sha256:"

# Long texts that JSON writes as they are (printable ASCII without quotes or
# backslashes: the base64 of the pictures a document carries) are written around
# the encoder, which would otherwise go through every character of a megabyte
# twice per save.
_BLOB_MIN = 4096


def dumps(obj, **options):
    """json.dumps(OBJ, **OPTIONS), the same text, faster for long base64 strings."""
    token = "glyphora-blob-" + os.urandom(8).hex() + "-"
    blobs = []

    def swap(value):
        if isinstance(value, dict):
            return dict((k, swap(v)) for k, v in value.items())
        if isinstance(value, list):
            return [swap(v) for v in value]
        if (isinstance(value, str) and len(value) >= _BLOB_MIN and value.isascii() and value.isprintable()
                and '"' not in value and "\\" not in value):
            blobs.append(value)
            return token + str(len(blobs) - 1)
        return value
    text = json.dumps(swap(obj), **options)
    if not blobs:
        return text
    parts = re.split('"(' + re.escape(token) + r'\d+)"', text)
    for i in range(1, len(parts), 2):
        parts[i] = '"' + blobs[int(parts[i][len(token):])] + '"'
    return "".join(parts)


def canonical(document):
    body = dict((k, v) for k, v in document.items() if k != SEAL_KEY)
    return dumps(body, sort_keys=True, ensure_ascii=False, separators=(",", ":"),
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
