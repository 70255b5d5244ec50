# Shared set-up for scripts/run and scripts/test: system packages, the
# dependencies Debian 12 lacks (built from Debian's own source packages into a
# prefix outside the work tree) and the CMake builds. Every step is skipped
# when it is already done. Messages go to standard error; standard output
# belongs to the program.

# The tree's root, found without a subshell: scripts/run's warm start counts
# every process it starts.
zv_here=${BASH_SOURCE[0]%/*}
[ "$zv_here" != "${BASH_SOURCE[0]}" ] || zv_here=.
zv_cwd=$PWD
cd "$zv_here/.." && ZV_ROOT=$PWD && cd "$zv_cwd"
unset zv_here zv_cwd

# Source packages pinned to versions known to build here: name=version suite.
ZV_SOURCE_DEPS=(
  "libsdl3=3.2.10+ds-1 trixie"
  "libchdr=0.3.0+dfsg-1 sid"
  "yyjson=0.10.0+ds-1 trixie"
)
# Bump when the way the prefix is built changes, so old prefixes are not reused.
ZV_DEPS_RECIPE=1

# Fonts the program embeds, from the npm registry: package@version, the
# SHA-256 of its tarball, and the font file inside it. OFL-licensed; the
# licence text is kept beside each font in the cache.
ZV_FONT_PACKAGES=(
  "@expo-google-fonts/ibm-plex-sans@0.4.1 8b0e86cb17fbcf46a1b3ee9fcf339ebb552938cc5b753eb28671725aa3f66671 400Regular/IBMPlexSans_400Regular.ttf"
  "@expo-google-fonts/archivo-black@0.4.1 4bb37f397dc92a237e632d01a5414abd84fa2bb2b6e0a608ffb777542672e3be 400Regular/ArchivoBlack_400Regular.ttf"
)

ZV_PACKAGES=(
  build-essential cmake ninja-build pkg-config dpkg-dev xz-utils clang libclang-rt-14-dev
  libzstd-dev zlib1g-dev libstb-dev googletest libgtest-dev libgmock-dev libbenchmark-dev
  glslang-tools spirv-tools spirv-cross mesa-vulkan-drivers libvulkan-dev vulkan-tools vulkan-validationlayers
  xvfb xauth xdotool mame-tools xorriso sox ffmpeg ccache locales
  libx11-dev libxext-dev libxrandr-dev libxcursor-dev libxfixes-dev libxi-dev
  libxss-dev libxtst-dev libxkbcommon-dev libwayland-dev wayland-protocols
  libdecor-0-dev libegl-dev libgl-dev libdrm-dev libgbm-dev
  libasound2-dev libpulse-dev libudev-dev libdbus-1-dev libibus-1.0-dev
)

zv_say() { printf 'zorv-setup: %s\n' "$*" >&2; }
zv_die() { zv_say "$*"; exit 1; }

# Parallel jobs: ZV_JOBS, else one per core.
zv_jobs() { [ -n "${ZV_JOBS:-}" ] && echo "$ZV_JOBS" && return; nproc 2>/dev/null || echo 2; }

# Seconds since the epoch, for the phase times the scripts print.
zv_now() { date +%s; }

# A compiler cache under the user's cache folder, so a run reuses what an
# earlier one (or another checkout of the tree) compiled. Paths are hashed
# relative to the tree, so two checkouts share their objects.
ZV_LAUNCHER=()
zv_ensure_ccache() {
  command -v ccache >/dev/null || return 0
  export CCACHE_DIR=${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/zorv-vekan/ccache}
  export CCACHE_BASEDIR=$ZV_ROOT CCACHE_NOHASHDIR=true CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-8G}
  # The test programs' precompiled header is cached too.
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
  ZV_LAUNCHER=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
}

zv_ensure_packages() {
  # One query for all of them: a package that is not installed is missing
  # from the answer or listed with another status.
  local -A installed=()
  local missing=() p
  for p in $(dpkg-query -W -f='${Package} ${Status}\n' "${ZV_PACKAGES[@]}" 2>/dev/null \
               | awk '$2 == "install" && $3 == "ok" && $4 == "installed" { print $1 }' || true); do
    installed[$p]=1
  done
  for p in "${ZV_PACKAGES[@]}"; do
    [ -n "${installed[$p]:-}" ] || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    zv_say "missing packages (run as root to install them): ${missing[*]}"
    return 0
  fi
  zv_say "installing ${#missing[@]} Debian packages"
  local log; log=$(mktemp)
  if ! { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
    tail -n 30 "$log" >&2; rm -f "$log"; zv_die "package installation failed"
  fi
  rm -f "$log"
}

# The Debian mirror this machine's own apt sources name.
zv_debian_mirror() {
  local uri=""
  if ls /etc/apt/sources.list.d/*.sources >/dev/null 2>&1; then
    uri=$(awk '/^URIs:/ { for (i = 2; i <= NF; i++) if ($i !~ /security/) { print $i; exit } }' /etc/apt/sources.list.d/*.sources)
  fi
  if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
    uri=$(awk '$1 == "deb" && $0 !~ /security/ { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; exit } }' /etc/apt/sources.list)
  fi
  [ -n "$uri" ] || zv_die "no Debian mirror found in the apt sources"
  printf '%s\n' "$uri"
}

# zv_deps_prefix_into VAR: the dependency prefix for this recipe, into VAR.
zv_deps_prefix_into() {
  local tag="" d
  for d in "${ZV_SOURCE_DEPS[@]}"; do tag="$tag-${d%% *}"; done
  tag=${tag//[=+~:]/-}
  printf -v "$1" '%s/zorv-vekan/deps-r%s%s' "${XDG_CACHE_HOME:-$HOME/.cache}" "$ZV_DEPS_RECIPE" "$tag"
}
zv_deps_prefix() { local p; zv_deps_prefix_into p; printf '%s\n' "$p"; }

# Fetches one source tarball with a private apt configuration, so the
# machine's own sources stay untouched. Falls back to the version the suite
# lists when the pinned one has left its index.
zv_fetch_source() {
  local spec=$1 suite=$2 work=$3 name=${1%%=*}
  local opts=(-o "Dir::Etc::SourceList=$work/sources.list" -o "Dir::Etc::SourceParts=/dev/null"
              -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache" -o "APT::Sandbox::User=root")
  (cd "$work/src" && apt-get "${opts[@]}" source -qq --tar-only --download-only "$spec") >"$work/fetch.log" 2>&1 && return 0
  zv_say "$spec is no longer listed; falling back to the version $suite lists"
  (cd "$work/src" && apt-get "${opts[@]}" source -qq --tar-only --download-only "$name/$suite") >>"$work/fetch.log" 2>&1 \
    || { cat "$work/fetch.log" >&2; zv_die "cannot download the source of $name"; }
}

zv_cmake_dep() {
  local src=$1 build=$2 prefix=$3; shift 3
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_POSITION_INDEPENDENT_CODE=ON "$@" >"$build.log" 2>&1 \
    && cmake --build "$build" -j "$(zv_jobs)" >>"$build.log" 2>&1 \
    && cmake --install "$build" >>"$build.log" 2>&1 \
    || { tail -n 40 "$build.log" >&2; zv_die "building $(basename "$src") failed (log: $build.log)"; }
}

zv_ensure_deps() {
  local prefix; prefix=$(zv_deps_prefix)
  ZV_DEPS_PREFIX=$prefix
  [ -f "$prefix/.complete" ] && return 0
  command -v apt-get >/dev/null || zv_die "apt-get is needed to fetch the source packages"
  # Two set-ups at once take turns: the second must not remove the prefix
  # the first is building.
  mkdir -p "$(dirname "$prefix")"
  local lock
  exec {lock}>"$prefix.lock"
  flock "$lock"
  if [ -f "$prefix/.complete" ]; then exec {lock}>&-; return 0; fi
  local work="$prefix.work"
  rm -rf "$work" "$prefix"
  mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/src" "$work/build"
  local mirror; mirror=$(zv_debian_mirror)
  printf 'deb-src %s trixie main\ndeb-src %s sid main\n' "$mirror" "$mirror" >"$work/sources.list"
  zv_say "fetching source package indexes"
  apt-get -o "Dir::Etc::SourceList=$work/sources.list" -o "Dir::Etc::SourceParts=/dev/null" \
          -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache" -qq update >"$work/update.log" 2>&1 \
    || { cat "$work/update.log" >&2; zv_die "cannot read the source package indexes"; }
  local d
  for d in "${ZV_SOURCE_DEPS[@]}"; do
    zv_say "downloading ${d%% *}"
    zv_fetch_source "${d%% *}" "${d##* }" "$work"
  done
  local t
  for t in "$work"/src/*.orig.tar.*; do tar -C "$work/src" -xf "$t"; done
  local sdl chdr yyjson miniz
  sdl=$(dirname "$(find "$work/src" -maxdepth 5 -path '*/include/SDL3/SDL_version.h' -print -quit)")
  sdl=${sdl%/include/SDL3}
  chdr=$(dirname "$(find "$work/src" -maxdepth 5 -path '*/include/libchdr/chd.h' -print -quit)")
  chdr=${chdr%/include/libchdr}
  yyjson=$(dirname "$(find "$work/src" -maxdepth 5 -path '*/src/yyjson.h' -print -quit)")
  yyjson=${yyjson%/src}
  miniz=$(find "$chdr/deps" -maxdepth 1 -type d -name 'miniz-*' -print -quit)
  [ -d "$sdl" ] && [ -d "$chdr" ] && [ -d "$yyjson" ] && [ -d "$miniz" ] || zv_die "unexpected source layout under $work/src"

  zv_say "building SDL3 (a few minutes)"
  zv_cmake_dep "$sdl" "$work/build/sdl3" "$prefix" -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TESTS=OFF \
    -DSDL_TEST_LIBRARY=OFF -DSDL_EXAMPLES=OFF -DSDL_INSTALL_DOCS=OFF
  zv_say "building libchdr"
  zv_cmake_dep "$chdr" "$work/build/chdr" "$prefix" -DBUILD_SHARED_LIBS=ON -DWITH_SYSTEM_ZLIB=ON -DWITH_SYSTEM_ZSTD=ON
  zv_say "building yyjson"
  zv_cmake_dep "$yyjson" "$work/build/yyjson" "$prefix" -DBUILD_SHARED_LIBS=OFF -DYYJSON_BUILD_TESTS=OFF
  zv_say "building miniz"
  mkdir -p "$prefix/include/miniz" "$prefix/lib"
  cc -O2 -fPIC -DMINIZ_NO_ARCHIVE_APIS -DMINIZ_NO_STDIO -DMINIZ_NO_TIME -c "$miniz/miniz.c" -o "$work/build/miniz.o" \
    && ar rcs "$prefix/lib/libminiz.a" "$work/build/miniz.o" && cp "$miniz/miniz.h" "$prefix/include/miniz/" \
    || zv_die "building miniz failed"
  printf '%s\n' "${ZV_SOURCE_DEPS[@]}" >"$prefix/.complete"
  rm -rf "$work"
  exec {lock}>&-
  zv_say "dependencies ready in $prefix"
}

# zv_fonts_dir_into VAR: the font folder for the pinned packages, into VAR.
zv_fonts_dir_into() {
  local tag="" f
  for f in "${ZV_FONT_PACKAGES[@]}"; do tag="$tag-${f%% *}"; done
  tag=${tag//@expo-google-fonts\//}
  tag=${tag//[@\/]/-}
  printf -v "$1" '%s/zorv-vekan/fonts%s' "${XDG_CACHE_HOME:-$HOME/.cache}" "$tag"
}
zv_fonts_dir() { local d; zv_fonts_dir_into d; printf '%s\n' "$d"; }

# Fetches the pinned font packages with npm, checks each tarball's hash and
# keeps the one font file (and its licence) of each.
zv_ensure_fonts() {
  local dir; dir=$(zv_fonts_dir)
  ZV_FONTS_DIR=$dir
  [ -f "$dir/.complete" ] && return 0
  if ! command -v npm >/dev/null && [ "$(id -u)" -eq 0 ]; then
    # The machine's Node.js usually brings npm; Debian's package otherwise.
    zv_say "installing npm"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends npm >/dev/null 2>&1 || true
  fi
  command -v npm >/dev/null || zv_die "npm is needed to fetch the fonts"
  # Two set-ups at once (a test run beside a run of the program) take turns.
  mkdir -p "$(dirname "$dir")"
  local lock
  exec {lock}>"$dir.lock"
  flock "$lock"
  if [ -f "$dir/.complete" ]; then exec {lock}>&-; return 0; fi
  local work="$dir.work" entry spec sum file tarball
  rm -rf "$work" "$dir"
  mkdir -p "$work" "$dir"
  for entry in "${ZV_FONT_PACKAGES[@]}"; do
    read -r spec sum file <<<"$entry"
    zv_say "downloading font package $spec"
    tarball=$(cd "$work" && npm pack --silent "$spec" 2>"$work/npm.log" | tail -n 1) \
      || { cat "$work/npm.log" >&2; zv_die "cannot download $spec"; }
    [ -f "$work/$tarball" ] || zv_die "npm gave no tarball for $spec"
    printf '%s  %s\n' "$sum" "$work/$tarball" | sha256sum -c --status \
      || zv_die "$spec does not match its pinned SHA-256"
    mkdir -p "$work/x"
    tar -C "$work/x" -xzf "$work/$tarball" "package/$file" package/LICENSE_FONT \
      || zv_die "$spec has no $file"
    cp "$work/x/package/$file" "$dir/$(basename "$file")"
    cp "$work/x/package/LICENSE_FONT" "$dir/$(basename "$file" .ttf).LICENSE"
    rm -rf "$work/x"
  done
  printf '%s\n' "${ZV_FONT_PACKAGES[@]}" >"$dir/.complete"
  rm -rf "$work"
  exec {lock}>&-
}

# The dependency prefix a configured build folder was set up with.
zv_build_prefix() {
  zv_build_cached "$1" ZV_DEPS_PREFIX
}

# One cache variable of a configured build folder.
zv_build_cached() {
  sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt" 2>/dev/null | head -n 1
}

# The first file or folder of the source tree newer than FILE, if any (the
# build folders and git's own are left out). A folder is newer when a file
# in it was added, removed or renamed.
zv_newer_than() {
  find "$ZV_ROOT" \( -path "$ZV_ROOT/build" -o -path "$ZV_ROOT/.git" \) -prune \
    -o ${2:+-type "$2"} -newer "$1" -print -quit 2>/dev/null
}

# True when DIR was built after every change of the source tree, with the
# dependency prefix and fonts that are in the cache now.
zv_build_current() {
  local stamp="$1/.zv-built" prefix fonts built=""
  zv_deps_prefix_into prefix
  zv_fonts_dir_into fonts
  [ -f "$stamp" ] && [ -f "$prefix/.complete" ] && [ -f "$fonts/.complete" ] || return 1
  read -r built <"$stamp" || return 1
  [ "$built" = "$prefix $fonts" ] && [ -z "$(zv_newer_than "$stamp")" ]
}

# zv_ensure_build DIR BUILD_TYPE [cmake -D arguments] [--target NAME]...
zv_ensure_build() {
  local dir=$1 type=$2; shift 2
  local defines=() targets=()
  # "--target a b c" names any number of targets; the other arguments are
  # CMake definitions.
  while [ $# -gt 0 ]; do
    if [ "$1" = "--target" ]; then
      shift
      while [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; do targets+=(--target "$1"); shift; done
    else
      defines+=("$1"); shift
    fi
  done
  local fresh=() stamp="$dir/.zv-built"
  # CMake keeps the compiler a folder was first configured with, so a folder
  # made by an older script with another compiler is configured afresh.
  local wanted
  for wanted in "${defines[@]}"; do
    case $wanted in -DCMAKE_CXX_COMPILER=*) ;; *) continue ;; esac
    wanted=$(command -v "${wanted#*=}" || echo "${wanted#*=}")
    if [ -f "$dir/CMakeCache.txt" ] && [ "$(zv_build_cached "$dir" CMAKE_CXX_COMPILER)" != "$wanted" ]; then
      zv_say "compiler changed; configuring $dir afresh"
      fresh=(--fresh)
    fi
  done
  if [ -f "$dir/build.ninja" ] && [ ${#ZV_LAUNCHER[@]} -gt 0 ] \
     && [ "$(zv_build_cached "$dir" CMAKE_CXX_COMPILER_LAUNCHER)" != ccache ]; then
    zv_say "compiler cache found; configuring $dir again to use it"
    rm -f "$dir/build.ninja"
  fi
  # A build folder remembers the dependency prefix it was configured with; when
  # that prefix moved (cache removed, another cache folder, a new recipe) every
  # path CMake found in it is stale, so the folder is configured afresh.
  if [ -f "$dir/build.ninja" ] && [ "$(zv_build_prefix "$dir")" != "$ZV_DEPS_PREFIX" ]; then
    zv_say "dependency prefix changed; configuring $dir afresh"
    fresh=(--fresh)
  fi
  # The source lists are read when CMake configures: a folder that changed
  # since the last build (or a build never finished here) configures again.
  if [ -f "$dir/build.ninja" ] && { [ ! -f "$stamp" ] || [ -n "$(zv_newer_than "$stamp" d)" ]; }; then
    rm -f "$dir/build.ninja"
  fi
  if [ ! -f "$dir/build.ninja" ] || [ ${#fresh[@]} -gt 0 ] \
     || [ "$(zv_build_cached "$dir" ZV_FONTS_DIR)" != "$ZV_FONTS_DIR" ]; then
    zv_say "configuring $type build in $dir"
    local log; log=$(mktemp)
    cmake "${fresh[@]}" -S "$ZV_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" \
          -DZV_DEPS_PREFIX="$ZV_DEPS_PREFIX" -DZV_FONTS_DIR="$ZV_FONTS_DIR" "${ZV_LAUNCHER[@]}" "${defines[@]}" >"$log" 2>&1 \
      || { cat "$log" >&2; rm -f "$log"; zv_die "configuring failed"; }
    rm -f "$log"
  fi
  zv_say "building ($dir)"
  local start; start=$(zv_now)
  # The stamp takes the time the build started, so a change made meanwhile
  # is seen by the next run.
  printf '%s %s\n' "$ZV_DEPS_PREFIX" "$ZV_FONTS_DIR" >"$stamp.new"
  cmake --build "$dir" -j "$(zv_jobs)" "${targets[@]}" >&2 || zv_die "build failed"
  mv -f "$stamp.new" "$stamp"
  zv_say "built $dir in $(( $(zv_now) - start )) s"
}

zv_setup() {
  zv_ensure_packages
  zv_ensure_deps
  zv_ensure_fonts
  zv_ensure_ccache
}
