#!/usr/bin/env bash
# The two libraries the browser build links that Debian has no WebAssembly package of, SDL2
# and Bullet, built for wasm from Debian's own source packages into a cache folder (default
# build-web/deps), once: a folder that already holds them is reused as it is.
#
# apt-get source needs source entries. They are derived from the machine's own Debian entries
# (/etc/apt/sources.list.d/*.sources: the same archives, suites and components, as deb-src)
# and kept in a private apt state under the cache folder, so the machine's apt set-up is left
# alone. Only the libraries the game links are built (Release, SDL without audio, render,
# haptic and the other parts the game does not use; Bullet's collision, dynamics and maths).
set -euo pipefail

out=$(mkdir -p "${1:-build-web/deps}" && cd "${1:-build-web/deps}" && pwd)
prefix=$out/prefix
jobs=${JOBS:-$(nproc)}
stamp=$prefix/.built-sdl2-2.26.5-bullet-3.24-v1
if [ -f "$stamp" ]; then
  echo "web deps: reusing $prefix"
  exit 0
fi
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
started=$(date +%s)

# --- sources -------------------------------------------------------------------------------
apt_dir=$out/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$out/src"
: > "$apt_dir/sources.sources"
shopt -s nullglob
for f in /etc/apt/sources.list.d/*.sources; do
  # Every stanza of binary entries, as source entries (stanzas are separated by blank lines).
  awk 'BEGIN { RS = ""; ORS = "\n\n" }
       /(^|\n)Types:[^\n]*(^|[ \t])deb([ \t\n]|$)/ { gsub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); print }' \
    "$f" >> "$apt_dir/sources.sources"
done
if [ ! -s "$apt_dir/sources.sources" ]; then
  echo "web deps: no Debian entries in /etc/apt/sources.list.d/*.sources to derive source entries from" >&2
  exit 1
fi
apt_opts=(-q -o "Dir::Etc::SourceList=$apt_dir/sources.sources" -o Dir::Etc::SourceParts=/nonexistent
          -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
[ "$(id -u)" = 0 ] && apt_opts+=(-o APT::Sandbox::User=root)
apt-get "${apt_opts[@]}" update >/dev/null
( cd "$out/src" && rm -rf libsdl2-* bullet-* && apt-get "${apt_opts[@]}" source libsdl2 bullet >/dev/null )
# (No `cmd | head -1` here: under pipefail, a command that is still writing when head has
# read its line dies of SIGPIPE and fails the whole pipeline, now and then.)
sdl_dirs=("$out"/src/libsdl2-*/) bullet_dirs=("$out"/src/bullet-*/)
sdl_src=${sdl_dirs[0]} bullet_src=${bullet_dirs[0]}

# --- SDL2 ----------------------------------------------------------------------------------
# SDL's configure checks take minutes under emcc; for the versions they were recorded with,
# their results are handed in (web/sdl2-emscripten-checks.cmake), else SDL checks itself.
preset=()
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
emcc_version=$(emcc --version 2>/dev/null) || true
if [[ ${emcc_version%%$'\n'*} == *' 3.1.6 '* && $sdl_src == */libsdl2-2.26.5* ]]; then
  preset=(-C "$here/sdl2-emscripten-checks.cmake")
fi
emcmake cmake "${preset[@]}" -S "$sdl_src" -B "$out/build-sdl2" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
  -DSDL2_DISABLE_SDL2MAIN=ON -DSDL_AUDIO=OFF -DSDL_RENDER=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF \
  -DSDL_POWER=OFF -DSDL_SENSOR=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_FILESYSTEM=OFF \
  -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF -DSDL_LOADSO=OFF -DSDL_FILE=OFF >/dev/null
cmake --build "$out/build-sdl2" -j"$jobs" >/dev/null
cmake --install "$out/build-sdl2" >/dev/null

# --- Bullet (single precision, as the desktop build) ----------------------------------------
emcmake cmake -S "$bullet_src" -B "$out/build-bullet" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DUSE_DOUBLE_PRECISION=OFF -DBUILD_SHARED_LIBS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF \
  -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF \
  -DBUILD_BULLET3=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF \
  -DUSE_GLUT=OFF -DINSTALL_LIBS=OFF >/dev/null
cmake --build "$out/build-bullet" -j"$jobs" --target BulletDynamics BulletCollision LinearMath >/dev/null
mkdir -p "$prefix/lib" "$prefix/include/bullet"
for lib in BulletDynamics BulletCollision LinearMath; do
  cp "$(find "$out/build-bullet/src" -name "lib$lib.a" -print -quit)" "$prefix/lib/"
done
( cd "$bullet_src/src" && find . -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \; )

touch "$stamp"
echo "web deps: SDL2 and Bullet built into $prefix in $(( $(date +%s) - started )) s"
