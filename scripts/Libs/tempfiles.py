"""Temporary files the host asks for (the print picture): created at once,
owner-only, in a private folder, and listed for the host to delete at exit."""

import os
import re
import tempfile

import app_paths

_files = []
_SUFFIX = re.compile(r"^\.?[A-Za-z0-9_-]{1,16}$")


def get_temp_file_name(suffix=""):
    if isinstance(suffix, bytes):
        suffix = suffix.decode("utf-8", "replace")
    suffix = suffix if isinstance(suffix, str) else ""
    # Only a plain extension: anything with separators could point elsewhere.
    if suffix and _SUFFIX.match(suffix):
        suffix = suffix if suffix.startswith(".") else "." + suffix
    else:
        suffix = ""
    fd, path = tempfile.mkstemp(suffix=suffix, prefix="glyphora-", dir=app_paths.scratch_dir())
    os.close(fd)
    _files.append(path)
    return path


def get_temp_files():
    return list(_files)


def remove_all():
    """Delete what is still there (the host normally has done it already)."""
    while _files:
        path = _files.pop()
        try:
            os.unlink(path)
        except OSError:
            pass
