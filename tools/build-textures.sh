#!/bin/bash
# Rebuilds every image under resources/ (the thirteen textures, the program
# icon and the desktop PNG) from Debian packages:
#
#   apt-get install stellarium-data xplanet-images imagemagick python3-pil python3-numpy
#
# Sphere maps are equirectangular, north at the top, exactly 2:1, written as
# baseline (non-progressive) JPEG.  The sky is generated, not copied.  See
# resources/CREDITS.md for where each image comes from and on what terms.
#
# Usage: tools/build-textures.sh [OUTPUT_ROOT]    (default: the resources/ dir)
set -euo pipefail

tools=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$tools")
resources=${1:-$root/resources}
out=$resources/texture

st=/usr/share/stellarium/textures
xp=/usr/share/xplanet/images
# Debian's interpreter: python3-pil and python3-numpy are installed for it.
py=/usr/bin/python3

need_file() {
    [ -f "$1" ] || { echo "missing $1 (install package $2)" >&2; exit 1; }
}
for f in sun mercury venus mars jupiter saturn uranus neptune pluto saturn_rings_radial; do
    need_file "$st/$f.png" stellarium-data
done
need_file "$st/moon_4k.jpg" stellarium-data
need_file "$xp/earth.jpg" xplanet-images
command -v convert >/dev/null || { echo "convert not found (install imagemagick)" >&2; exit 1; }
"$py" -c 'import numpy, PIL' 2>/dev/null || { echo "$py lacks numpy/PIL (install python3-numpy python3-pil)" >&2; exit 1; }

mkdir -p "$out"

# Colour sphere map: resample to WxH (Lanczos), drop any alpha channel and
# 16-bit depth, write an 8-bit baseline JPEG without metadata.
sphere() {
    local src=$1 name=$2 size=$3
    convert "$src" -alpha off -colorspace sRGB -depth 8 \
        -filter Lanczos -resize "${size}!" \
        -strip -interlace none -sampling-factor 2x2,1x1,1x1 -quality 92 \
        -type TrueColor "JPEG:$out/$name"
    echo "  $name ($size) <- $src"
}

echo "Sphere maps:"
sphere "$st/sun.png"     sun.jpg     1024x512
sphere "$st/mercury.png" mercury.jpg 1024x512
sphere "$st/venus.png"   venus.jpg   1024x512
sphere "$xp/earth.jpg"   earth.jpg   1024x512
sphere "$st/mars.png"    mars.jpg    1024x512
sphere "$st/jupiter.png" jupiter.jpg 1024x512
sphere "$st/saturn.png"  saturn.jpg  1024x512
sphere "$st/uranus.png"  uranus.jpg  1024x512
sphere "$st/neptune.png" neptune.jpg 1024x512
sphere "$st/pluto.png"   pluto.jpg   1024x512

# The Moon: one-component (greyscale) JPEG.
convert "$st/moon_4k.jpg" -alpha off -colorspace Gray -depth 8 \
    -filter Lanczos -resize 1024x512! \
    -strip -interlace none -quality 92 -type Grayscale "JPEG:$out/moon.jpg"
echo "  moon.jpg (1024x512, greyscale) <- $st/moon_4k.jpg"

# Saturn's ring: inner edge in the right-hand column.
"$py" "$tools/texture-tools.py" ring "$st/saturn_rings_radial.png" "$out/saturnring.jpg" 1024 64
echo "  saturnring.jpg (1024x64) <- $st/saturn_rings_radial.png"

# The sky: generated from a fixed seed.
"$py" "$tools/make-starfield.py" "$out/starfield.png" 4096
echo "  starfield.png (4096x2048, palette) generated"

# Program icon (Windows .ico, used by Tellorin.rc) and the desktop PNG,
# both drawn from the Earth map built above.
"$py" "$tools/texture-tools.py" icon "$out/earth.jpg" "$resources/Tellorin.ico" "$resources/tellorin.png" 256
echo "Icons: Tellorin.ico (16, 24, 32, 48), tellorin.png (256x256)"
