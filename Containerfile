# Glyphora for batch rendering on a cluster: built on Debian 12, installed into a slim Debian 12
# image with the libraries and fonts it needs.
#   podman build -t glyphora -f Containerfile .
#   podman run --rm -v "$PWD:/work" -w /work glyphora batch jobs.jsonl --shard 1/4
FROM debian:12 AS build
RUN apt-get update -qq && apt-get install -y -qq --no-install-recommends sudo locales && rm -rf /var/lib/apt/lists/*
COPY . /src
WORKDIR /src
# tools/setup.sh installs the build dependencies (tools/packages.txt), configures and builds; the
# package is made as tests/install/deb_package.sh makes it.
RUN GLYPHORA_CMAKE_ARGS="-DGLYPHORA_TESTS=OFF -DGLYPHORA_BENCH=OFF" bash tools/setup.sh /build \
    && cd /build && cpack -G DEB --config /build/CPackConfig.cmake -B /out && mv /out/glyphora_*.deb /glyphora.deb

FROM debian:12-slim
COPY --from=build /glyphora.deb /tmp/glyphora.deb
# The package's dependencies (libraries from dpkg-shlibdeps, fonts, Unicode data) come with it.
RUN apt-get update -qq && apt-get install -y -qq --no-install-recommends /tmp/glyphora.deb \
    && rm -rf /var/lib/apt/lists/* /tmp/glyphora.deb
ENTRYPOINT ["glyphora"]
