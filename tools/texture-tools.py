#!/usr/bin/python3
"""Helpers for build-textures.sh that need more than ImageMagick offers.

  texture-tools.py ring SOURCE.png OUTPUT.jpg WIDTH HEIGHT
      Saturn's ring strip from a radial ring profile with alpha.  The source
      runs from the inner edge (left) to the outer edge (right); the program
      turns the ring image by half a turn and then maps s = 0 to the inner
      edge, so the strip is written with the INNER edge in the RIGHT-HAND
      column and the outer edge in the left-hand column.  Every row is the
      same profile (the ring looks the same all the way round).

  texture-tools.py icon EARTH.jpg OUTPUT.ico OUTPUT.png PNG_SIZE
      The program icon: the Earth map rendered as a lit globe on a
      transparent background, written as a Windows .ico with 16, 24, 32 and
      48 pixel images (32-bit BGRA with an AND mask) and as one PNG.
"""

import struct
import sys

import numpy as np
from PIL import Image

ICON_SIZES = (16, 24, 32, 48)


def make_ring(source, output, width, height):
    rgba = np.asarray(Image.open(source).convert("RGBA"), dtype=np.float64)
    profile = rgba.mean(axis=0)                  # average the source rows
    alpha = profile[:, 3] / 255.0
    # End the strip at the outer edge of the A ring: beyond it the source is
    # transparent but for a trace of the F ring, which would only add black.
    last = int(np.nonzero(alpha >= 0.05)[0].max())
    profile = profile[: last + 1]
    alpha = alpha[: last + 1]
    # The strip is drawn opaque, so transparency becomes darkness on black.
    rgb = profile[:, :3] * alpha[:, None]
    # Stretch so that the densest part of the B ring comes out bright.
    rgb *= 235.0 / rgb.max()
    # Resample the profile linearly to the strip width (no overshoot at the
    # sharp edges of the Cassini division).
    src_x = (np.arange(len(rgb)) + 0.5) / len(rgb)
    dst_x = (np.arange(width) + 0.5) / width
    strip = np.stack([np.interp(dst_x, src_x, rgb[:, c]) for c in range(3)], axis=-1)
    # Inner edge to the right-hand column.
    strip = strip[::-1]
    image = np.repeat(strip[None, :, :], height, axis=0)
    out = Image.fromarray(np.round(image).clip(0, 255).astype(np.uint8), "RGB")
    out.save(output, format="JPEG", quality=92, optimize=True, progressive=False)


def render_globe(earth, size):
    """Premultiplied RGBA globe of `size` pixels, supersampled 6x."""
    ss = 6
    n = size * ss
    tex = np.asarray(earth.convert("RGB"), dtype=np.float64) / 255.0
    th, tw = tex.shape[:2]
    coords = (np.arange(n) + 0.5) / n * 2.0 - 1.0
    u, v = np.meshgrid(coords, -coords)
    radius = 0.92
    u, v = u / radius, v / radius
    r2 = u * u + v * v
    inside = r2 <= 1.0
    z = np.sqrt(np.clip(1.0 - r2, 0.0, 1.0))
    # Turn the globe so that Africa and Europe face the viewer.
    lat0, lon0 = np.radians(18.0), np.radians(12.0)
    # Point on the sphere in viewer space (x right, y up, z towards the viewer).
    y_rot = v * np.cos(lat0) + z * np.sin(lat0)
    z_rot = -v * np.sin(lat0) + z * np.cos(lat0)
    lat = np.arcsin(np.clip(y_rot, -1.0, 1.0))
    lon = np.arctan2(u, z_rot) + lon0
    tx = ((lon / (2.0 * np.pi) + 0.5) % 1.0) * tw
    ty = np.clip((0.5 - lat / np.pi) * th, 0, th - 1)
    x0 = np.floor(tx).astype(np.int64) % tw
    x1 = (x0 + 1) % tw
    y0 = np.floor(ty).astype(np.int64).clip(0, th - 1)
    y1 = (y0 + 1).clip(0, th - 1)
    fx = (tx - np.floor(tx))[..., None]
    fy = (ty - np.floor(ty))[..., None]
    colour = ((tex[y0, x0] * (1 - fx) + tex[y0, x1] * fx) * (1 - fy)
              + (tex[y1, x0] * (1 - fx) + tex[y1, x1] * fx) * fy)
    # Light from the upper left, a little in front.
    light = np.array([-0.55, 0.50, 0.67])
    light /= np.linalg.norm(light)
    lambert = np.clip(u * light[0] + v * light[1] + z * light[2], 0.0, 1.0)
    colour = colour * (0.22 + 0.95 * lambert[..., None])
    # Thin blue atmosphere towards the limb.
    rim = np.clip(1.0 - z, 0.0, 1.0) ** 3
    colour = colour * (1 - 0.5 * rim[..., None]) + np.array([0.35, 0.55, 1.0]) * 0.5 * rim[..., None]
    colour = np.clip(colour, 0.0, 1.0)
    alpha = inside.astype(np.float64)
    premult = np.concatenate([colour * alpha[..., None], alpha[..., None]], axis=-1)
    # Box-filter down to the target size.
    return premult.reshape(size, ss, size, ss, 4).mean(axis=(1, 3))


def to_rgba8(premult):
    alpha = premult[..., 3:4]
    with np.errstate(invalid="ignore", divide="ignore"):
        rgb = np.where(alpha > 0, premult[..., :3] / alpha, 0.0)
    rgba = np.concatenate([rgb, alpha], axis=-1)
    return np.round(rgba * 255.0).clip(0, 255).astype(np.uint8)


def ico_entry(rgba):
    """One icon image: BITMAPINFOHEADER, bottom-up BGRA pixels, AND mask."""
    h, w = rgba.shape[:2]
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    bgra = rgba[::-1][..., [2, 1, 0, 3]].tobytes()
    mask_row_bytes = ((w + 31) // 32) * 4
    mask = bytearray()
    for row in rgba[::-1]:
        bits = np.packbits(row[:, 3] == 0)
        mask += bits.tobytes().ljust(mask_row_bytes, b"\0")
    return header + bgra + bytes(mask)


def write_ico(images, output):
    entries = [ico_entry(img) for img in images]
    data = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for img, entry in zip(images, entries):
        h, w = img.shape[:2]
        data += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(entry), offset)
        offset += len(entry)
    with open(output, "wb") as f:
        f.write(data + b"".join(entries))


def make_icon(earth_path, ico_path, png_path, png_size):
    earth = Image.open(earth_path)
    write_ico([to_rgba8(render_globe(earth, s)) for s in ICON_SIZES], ico_path)
    Image.fromarray(to_rgba8(render_globe(earth, png_size)), "RGBA").save(
        png_path, format="PNG", optimize=True)


def main():
    if len(sys.argv) >= 2 and sys.argv[1] == "ring" and len(sys.argv) == 6:
        make_ring(sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]))
    elif len(sys.argv) >= 2 and sys.argv[1] == "icon" and len(sys.argv) == 6:
        make_icon(sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
