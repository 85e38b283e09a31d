"""The .sym loader on mutated documents: a document or EBadDocument, nothing else.

usage: fuzz_symdoc.py CORPUS_DIR [ITERATIONS [SEED]] (scripts/Libs on PYTHONPATH)
"""

import os
import random
import sys

import symdigest
import symdoc

if hasattr(symdoc, "set_integrity"):
    symdoc.set_integrity(symdigest)

TOKENS = [b"{", b"}", b"[", b"]", b'"', b",", b":", b"null", b"true", b"1e999", b"-0", b"\\u0000",
          b'"Effect.Quality"', b'"caption"', b"2147483648", b"-9223372036854775809", b"NaN", b"[" * 50]


def mutate(data, corpus, rnd):
    data = bytearray(data)
    for _ in range(rnd.randint(1, 4)):
        kind = rnd.randrange(5)
        at = rnd.randrange(len(data) + 1)
        if kind == 0 and data:
            data[rnd.randrange(len(data))] ^= 1 << rnd.randrange(8)
        elif kind == 1:
            data[at:at] = rnd.choice(TOKENS)
        elif kind == 2 and data:
            del data[at:at + rnd.randint(1, 16)]
        elif kind == 3:
            other = rnd.choice(corpus)
            data[at:] = other[rnd.randrange(len(other) + 1):]
        else:
            data[at:at] = bytes(rnd.randrange(256) for _ in range(rnd.randint(1, 8)))
    return bytes(data)


def main():
    folder = sys.argv[1]
    iterations = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 20261216
    corpus = []
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as fh:
            corpus.append(fh.read())
    rnd = random.Random(seed)
    inputs = corpus + [mutate(rnd.choice(corpus), corpus, rnd) for _ in range(iterations)]
    for data in inputs:
        try:
            symdoc.parse(data)
        except symdoc.EBadDocument:
            pass
    print("fuzz_symdoc: %d corpus files and %d mutations (seed %d) ran clean" % (len(corpus), iterations, seed))


if __name__ == "__main__":
    main()
