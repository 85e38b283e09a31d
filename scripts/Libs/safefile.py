"""The scripts' one way to write and read files, with the rules of the program's
own writer (platform/AtomicFile):

write_atomically(path, data)
    A regular file is replaced whole or not at all through an unnamed temporary
    file (O_TMPFILE; a short hidden name where the folder cannot hold one) and
    keeps its permission bits and, where allowed, its owner. A symbolic link is
    followed: the file it names is replaced (or created, for a dangling link)
    and the link stays. A FIFO or a character device is written through
    directly, never renamed over; its errors (ENOSPC on a full device) are the
    caller's. A folder, a socket or a block device is refused.

read_regular(path, limit, what)
    The whole file, opened without blocking, only when it is a regular file of
    at most LIMIT bytes: a FIFO or /dev/zero never blocks or floods the program.
"""

import errno
import os
import stat

_MAX_HOPS = 40


class EUnsuitableFile(OSError):
    """A target or source that is not a file the program may use."""


def _follow_links(path):
    """The file PATH stands for once its links are followed (relative link text
    read from the link's folder); PATH itself when nothing is there."""
    for _hop in range(_MAX_HOPS):
        try:
            info = os.lstat(path)
        except FileNotFoundError:
            return path
        if not stat.S_ISLNK(info.st_mode):
            return path
        link = os.readlink(path)
        path = link if os.path.isabs(link) else os.path.join(os.path.dirname(path) or ".", link)
    raise OSError(errno.ELOOP, os.strerror(errno.ELOOP), path)


def _refusal(mode):
    if stat.S_ISDIR(mode):
        return "it is a folder"
    if stat.S_ISSOCK(mode):
        return "it is a socket"
    if stat.S_ISBLK(mode):
        return "it is a block device (only files, pipes and character devices are written)"
    return "it is not a file"


def _write_all(fd, data):
    view = memoryview(data)
    while view:
        done = os.write(fd, view)
        view = view[done:]


def _link_following(source, target):
    """link(2) that follows SOURCE, a /proc/self/fd entry (os.link does not)."""
    import ctypes
    libc = ctypes.CDLL(None, use_errno=True)
    at_fdcwd, at_symlink_follow = -100, 0x400
    if libc.linkat(at_fdcwd, os.fsencode(source), at_fdcwd, os.fsencode(target), at_symlink_follow) != 0:
        err = ctypes.get_errno()
        raise OSError(err, os.strerror(err), target)


def _keep_mode_and_owner(fd, old):
    if old is None:
        return
    if old.st_uid != os.geteuid() or old.st_gid != os.getegid():
        try:
            os.fchown(fd, old.st_uid, old.st_gid)
        except OSError:
            pass  # a process that may not give files away keeps its own, as QSaveFile does
    os.fchmod(fd, stat.S_IMODE(old.st_mode))


def _discard(path):
    try:
        os.unlink(path)
    except OSError:
        pass


def _replace_or_discard(tmp, path):
    try:
        os.replace(tmp, path)
    except BaseException:
        _discard(tmp)
        raise


def _write_through(path, data):
    fd = os.open(path, os.O_WRONLY | os.O_CLOEXEC | os.O_NOCTTY)
    try:
        _write_all(fd, data)
    finally:
        os.close(fd)


def _new_mode():
    umask = os.umask(0)
    os.umask(umask)
    return 0o666 & ~umask


def write_atomically(path, data):
    """Write DATA (bytes) to PATH by the rules above."""
    target = _follow_links(os.fspath(path))
    try:
        old = os.stat(target)
    except FileNotFoundError:
        old = None
    if old is not None and (stat.S_ISFIFO(old.st_mode) or stat.S_ISCHR(old.st_mode)):
        _write_through(path, data)
        return
    if old is not None and not stat.S_ISREG(old.st_mode):
        raise EUnsuitableFile(errno.EINVAL, _refusal(old.st_mode), os.fspath(path))
    folder = os.path.dirname(os.path.abspath(target))
    fd = None
    tmpfile = getattr(os, "O_TMPFILE", 0)
    if tmpfile and os.path.isdir("/proc/self/fd"):
        try:
            fd = os.open(folder, tmpfile | os.O_WRONLY | os.O_CLOEXEC, _new_mode())
        except OSError as exc:
            if exc.errno not in (errno.EOPNOTSUPP, errno.EISDIR, errno.EINVAL):
                raise
            fd = None
    if fd is None:
        fd, tmp = _named_temporary(folder)
        try:
            _write_all(fd, data)
            _keep_mode_and_owner(fd, old)
            os.fsync(fd)
        except BaseException:
            os.close(fd)
            _discard(tmp)
            raise
        os.close(fd)
        _replace_or_discard(tmp, target)
        _sync_folder(folder)
        return
    try:
        _write_all(fd, data)
        _keep_mode_and_owner(fd, old)
        os.fsync(fd)
        source = "/proc/self/fd/%d" % fd
        for _attempt in range(100):
            tmp = os.path.join(folder, ".sym-" + os.urandom(4).hex())
            try:
                _link_following(source, tmp)
                break
            except FileExistsError:
                continue
        else:
            raise FileExistsError(errno.EEXIST, "no free temporary name", folder)
    finally:
        os.close(fd)
    _replace_or_discard(tmp, target)
    _sync_folder(folder)


def _named_temporary(folder):
    for _attempt in range(100):
        tmp = os.path.join(folder, ".sym-" + os.urandom(4).hex())
        try:
            return os.open(tmp, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_CLOEXEC, _new_mode()), tmp
        except FileExistsError:
            continue
    raise FileExistsError(errno.EEXIST, "no free temporary name", folder)


def _sync_folder(folder):
    try:
        fd = os.open(folder, os.O_RDONLY | os.O_DIRECTORY | os.O_CLOEXEC)
    except OSError:
        return
    try:
        os.fsync(fd)
    except OSError:
        pass  # best effort: the data itself is already safe
    finally:
        os.close(fd)


_KINDS = ((stat.S_ISDIR, "it is a folder"), (stat.S_ISFIFO, "it is a FIFO (a pipe)"),
          (stat.S_ISCHR, "it is a character device"), (stat.S_ISBLK, "it is a block device"),
          (stat.S_ISSOCK, "it is a socket"))


def _describe(size):
    for unit, scale in (("GiB", 1 << 30), ("MiB", 1 << 20), ("KiB", 1 << 10)):
        if size >= scale:
            return "%.1f %s" % (size / scale, unit)
    return "%d bytes" % size


def check_regular(fd, path, limit, what="file"):
    """Raises EUnsuitableFile unless the open FD is a regular file of at most LIMIT bytes."""
    info = os.fstat(fd)
    if not stat.S_ISREG(info.st_mode):
        why = next((text + ", not a regular file" for test, text in _KINDS if test(info.st_mode)),
                   "it is not a regular file")
        raise EUnsuitableFile(errno.EINVAL, why, path)
    if limit is not None and info.st_size > limit:
        raise EUnsuitableFile(errno.EFBIG, "it is %s, more than the %s a %s may have"
                              % (_describe(info.st_size), _describe(limit), what), path)


def open_regular(path, limit=None, what="file"):
    """A blocking descriptor of PATH once it is known to be a regular file of at most LIMIT bytes."""
    fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK | os.O_CLOEXEC | os.O_NOCTTY)
    try:
        check_regular(fd, path, limit, what)
        os.set_blocking(fd, True)
    except BaseException:
        os.close(fd)
        raise
    return fd


def read_regular(path, limit, what="file"):
    """The bytes of PATH (at most LIMIT; a larger file is refused before any read)."""
    fd = open_regular(path, limit, what)
    with os.fdopen(fd, "rb") as fh:
        data = fh.read(limit + 1)
    if len(data) > limit:
        raise EUnsuitableFile(errno.EFBIG, "it grows while it is read", path)
    return data
