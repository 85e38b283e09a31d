# Writes MODULE.check: the module's size in bytes and its SHA-256, on one line (see cli/main.cpp).
file(SIZE "${MODULE}" Size)
file(SHA256 "${MODULE}" Digest)
file(WRITE "${MODULE}.check" "${Size} ${Digest}\n")
