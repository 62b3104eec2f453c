#!/usr/bin/env bash
# Builds the page (web/) into build/web/, tests it in headless Chromium and
# prints its figures, installing what it needs:
#   - Debian's emscripten, chromium and iconv (libc-bin), and npm's
#     playwright-core as web/package-lock.json pins it;
#   - the engine in WebAssembly (build/web-wasm), the page's folder
#     build/web/ (index.html and c2e.js, which carries the engine), which
#     any static web server serves as it is and a browser opens from the
#     disk;
#   - natively (build/web-native, or the build folder C2E_WEB_NATIVE_BUILD
#     names): the c2e program the tests compare with, the benchmark input
#     and the native side of the speed figure;
#   - the browser tests (web/test/page.test.mjs), then the figures: size,
#     load to sample converted, WebAssembly against native.
# C2E_JOBS sets the build's parallel jobs (default: the number of cores).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
jobs=${C2E_JOBS:-$(nproc)}

need=()
command -v emcc >/dev/null || need+=(emscripten)
command -v chromium >/dev/null || need+=(chromium)
command -v iconv >/dev/null || need+=(libc-bin)
command -v node >/dev/null || need+=(nodejs)
command -v npm >/dev/null || need+=(npm)
if ((${#need[@]})); then
  echo "installing ${need[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
(cd web && npm ci --no-audit --no-fund --loglevel=error)

# Emscripten's optimiser needs acorn, which Debian keeps in its own folder of
# Node modules, out of the way of a Node that is not Debian's.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

echo "== web: the engine in WebAssembly"
emcmake cmake -S . -B build/web-wasm -DCMAKE_BUILD_TYPE=Release -DC2E_WERROR=ON \
  -DC2E_BUILD_CLI=OFF -DC2E_BUILD_APP=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build build/web-wasm -j"$jobs" --target c2e_web
rm -rf build/web
cp -r build/web-wasm/web/page build/web

echo "== web: the native program and figures to compare with"
# C2E_WEB_NATIVE_BUILD names a build folder configured with the benchmarks
# (scripts/test.sh hands over its own); else build/web-native is made here.
native=${C2E_WEB_NATIVE_BUILD:-build/web-native}
if [[ -z ${C2E_WEB_NATIVE_BUILD:-} ]]; then
  cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=Release -DC2E_WERROR=ON \
    -DC2E_BUILD_APP=OFF -DBUILD_TESTING=OFF -DC2E_BUILD_BENCH=ON >/dev/null
fi
cmake --build "$native" -j"$jobs" --target c2e c2e_bench_input c2e_web_speed
native=$(cd "$native" && pwd)
bench_input=$native/bench-4mb.c
"$native"/bench/c2e_bench_input write normal $((4 << 20)) "$bench_input"

export C2E_WEB_DIR=$root/build/web
export C2E_CLI=$native/cli/c2e
export C2E_SOURCE_DIR=$root

echo "== web: the page in headless Chromium"
node --test --test-reporter=spec web/test/page.test.mjs

echo "== web: figures"
node web/test/figures.mjs "$bench_input" "$native"/web/c2e_web_speed
