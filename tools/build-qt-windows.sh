#!/bin/sh
# Builds the static Qt for Windows that Tellorin.scr links: Debian's own qtbase source (the
# version of the Linux Qt, Debian's patches applied), cross-compiled with Debian's mingw-w64,
# with only what Tellorin uses. It is built once into a cache folder outside the checkout, named
# after Qt's version and a hash of this build's options, and reused afterwards; a folder without
# its completion mark (a build that was stopped) is taken up again, and a build started while
# another runs waits for it. Standard output is the Qt prefix alone; the build's progress goes to
# standard error.
#
# The cache lives in $TELLORIN_QT_CACHE, by default ${XDG_CACHE_HOME:-~/.cache}/tellorin.
# Nothing is downloaded but Debian packages. About 50 minutes on 2 cores; 850 MB of build tree
# while it runs, about 120 MB afterwards.
set -eu

# The build's own output goes to stderr: stdout carries the prefix alone.
exec 3>&1 1>&2
"$(dirname "$0")/setup.sh" windows

cache_root=${TELLORIN_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tellorin}
jobs=$(nproc)

# The Linux Qt's exact Debian version: the Windows program is built from the same source.
debian_version=$(apt-cache policy qtbase5-dev | awk '/Candidate:/ { print $2 }')
installed_version=$(dpkg-query -W -f='${Version}' qtbase5-dev 2>/dev/null || true)
[ -n "$installed_version" ] && debian_version=$installed_version
qt_version=${debian_version%%+*}

# Static, release, desktop OpenGL; no plugin or library that Tellorin does not load. Debian's
# tarball lacks the tablet and sqlite sources, hence those two switches.
configure_options="-opensource -confirm-license -xplatform win32-g++ -static -static-runtime
-release -opengl desktop -nomake examples -nomake tests -no-dbus -no-icu -no-openssl
-no-sql-sqlite -no-sql-odbc -no-sql-psql -no-sql-mysql -no-sql-ibase -qt-zlib -qt-libpng
-qt-libjpeg -qt-pcre -qt-harfbuzz -qt-freetype -no-feature-tabletevent"
# The libraries the program links (uic only because Qt's CMake files for Widgets require it),
# as folders of src/, then the plugins it loads: the Windows platform, the native style and the
# JPEG reader.
library_folders="corelib gui widgets concurrent winmain platformsupport platformheaders
tools/uic 3rdparty/libjpeg"
plugin_folders="platforms/windows styles/windowsvista imageformats"
# qmake's target for a folder of src/: sub- and the folder's path, tools/ left out, / as -.
# shellcheck disable=SC2086 # one word per folder
library_targets=$(printf 'sub-%s\n' $library_folders | sed 's#^sub-tools/#sub-#; s#/#-#g')

key=$(printf '%s\n' "$debian_version" $configure_options $library_targets $plugin_folders \
    | sha256sum | cut -c1-12)
prefix=$cache_root/qt-$qt_version-mingw64-$key
complete_mark=$prefix/.complete

if [ -f "$complete_mark" ]; then
    echo "$prefix" >&3
    exit 0
fi

# Two checkouts that build at the same time would share the work folder below and delete each
# other's files: the second waits for the first, held until this script ends, and then finds the
# prefix complete (or takes up what a stopped build left).
mkdir -p "$cache_root"
exec 4>"$prefix.lock"
if ! flock -n 4; then
    echo "build-qt-windows: another build of this Qt runs; waiting for it to end"
    flock 4
fi
if [ -f "$complete_mark" ]; then
    echo "$prefix" >&3
    exit 0
fi

work=$cache_root/build-qt-$qt_version-mingw64-$key
echo "build-qt-windows: building Qt $qt_version for Windows into $prefix (about 50 minutes)"
# A configured tree of the same options is taken up where it stopped: make redoes nothing done.
if [ ! -f "$work/.configured" ]; then
    rm -rf "$work" "$prefix"
    mkdir -p "$work/apt/sources.list.d" "$work/apt/lists/partial"

    # Debian's source package, through a private apt folder that names the archive's deb-src
    # entries; the machine's own apt configuration is left as it is.
    cat > "$work/apt/sources.list.d/debian-src.sources" <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    apt_options="-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts=$work/apt/sources.list.d
    -o Dir::State::Lists=$work/apt/lists -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=
    -o APT::Sandbox::User=root"
    # shellcheck disable=SC2086 # one word per option
    apt-get $apt_options update >/dev/null
    # shellcheck disable=SC2086
    (cd "$work" && apt-get $apt_options source "qtbase-opensource-src=$debian_version" >/dev/null)
    source=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'qtbase-opensource-src-*')

    # Qt's win32-g++ spec calls <prefix>gcc, <prefix>g++, <prefix>ar and so on: every tool of
    # mingw-w64 under one prefix, with the compilers of the posix thread model (Qt needs
    # std::thread, which only that model of Debian's mingw-w64 has).
    mkdir -p "$work/bin" "$work/build"
    for tool in /usr/bin/x86_64-w64-mingw32-*; do
        ln -s "$tool" "$work/bin/"
    done
    ln -sf "$(command -v x86_64-w64-mingw32-gcc-posix)" "$work/bin/x86_64-w64-mingw32-gcc"
    ln -sf "$(command -v x86_64-w64-mingw32-g++-posix)" "$work/bin/x86_64-w64-mingw32-g++"

    # shellcheck disable=SC2086 # one word per option
    (cd "$work/build" && "$source/configure" -prefix "$prefix" \
        -device-option CROSS_COMPILE="$work/bin/x86_64-w64-mingw32-" $configure_options \
        > configure.log 2>&1) || { tail -40 "$work/build/configure.log" >&2; exit 1; }
    touch "$work/.configured"
fi
cd "$work/build"
# A compiler or moc stopped by force leaves its output empty, and make would take it as done.
find . -type f -size 0 \( -name '*.o' -o -name 'moc_*.cpp' -o -name '*.moc' \) -delete

# Every Makefile of the tree first (a minute; nothing compiled), then only what is needed.
make sub-src-qmake_all
# shellcheck disable=SC2086 # one word per target
make -j"$jobs" -C src $library_targets
for folder in $plugin_folders; do
    make -j"$jobs" -C "src/plugins/$folder"
done

# Installed folder by folder: only what was built, with qmake's host tools and the mkspecs.
make sub-qmake-qmake-aux-pro-install_subtargets install_mkspecs
# The bundled libraries that the static Qt libraries link are installed beside them.
for folder in $library_folders tools/bootstrap tools/moc tools/rcc \
    3rdparty/pcre2 3rdparty/libpng 3rdparty/harfbuzz-ng 3rdparty/freetype; do
    make -C "src/$folder" install
done
for folder in $plugin_folders; do
    make -C "src/plugins/$folder" install
done

# A library with an empty member would only fail when a program links it: check before the
# prefix is marked complete.
for library in $(find "$prefix" -name '*.a'); do
    if "$work/bin/x86_64-w64-mingw32-ar" tv "$library" | awk '$3 == 0 { found = 1 } END { exit !found }'; then
        echo "build-qt-windows: $library has an empty member; remove $work and build again" >&2
        exit 1
    fi
done

cd "$cache_root"
rm -rf "$work"
touch "$complete_mark"
echo "$prefix" >&3
