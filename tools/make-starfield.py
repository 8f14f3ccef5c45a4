#!/usr/bin/python3
"""Generate the star-field sky texture (starfield.png).

The sky is a sphere seen from inside, mapped equirectangularly: the image
spans 360 degrees of longitude across its width and 180 degrees of latitude
down its height.  Everything is placed and measured on the sphere, not in the
image, so that stars keep a round shape near the poles and nothing shows a
seam where the left and right edges meet.

The output is an 8-bit palette PNG without transparency.  The palette is
built from the tone curves of a few star colours and of the Milky Way's
glow, so every isolated star maps onto an exact ramp entry.

Usage: make-starfield.py OUTPUT.png [WIDTH]
The result depends only on the fixed seed and the size (for a given NumPy:
its random distributions may change between releases, so another NumPy may
draw a different but equally good sky).
"""

import sys

import numpy as np
from PIL import Image

SEED = 19721206
GAMMA = 2.2

# Linear-light tints from hot bluish-white to cool orange, with how common
# each is among the stars drawn.
TINTS = np.array([
    (0.62, 0.74, 1.00),
    (0.80, 0.87, 1.00),
    (0.97, 0.97, 1.00),
    (1.00, 0.95, 0.84),
    (1.00, 0.86, 0.64),
    (1.00, 0.74, 0.46),
    (1.00, 0.62, 0.36),
])
TINT_WEIGHTS = np.array([0.08, 0.17, 0.27, 0.22, 0.13, 0.10, 0.03])

# Colour of the unresolved glow of the Milky Way.
GLOW_TINT = np.array([0.88, 0.88, 1.00])

RAMP_LEVELS = 29   # palette entries per star tint
GLOW_LEVELS = 44   # palette entries for the glow
# 1 (black) + 7 * 29 + 44 = 248 entries.


def pixel_grid(width, height):
    """Longitude and latitude (radians) of every pixel centre."""
    lon = (np.arange(width) + 0.5) / width * 2.0 * np.pi - np.pi
    lat = np.pi / 2.0 - (np.arange(height) + 0.5) / height * np.pi
    return lon, lat


def unit_vectors(lon, lat):
    lon, lat = np.broadcast_arrays(lon, lat)
    clat = np.cos(lat)
    return np.stack([clat * np.cos(lon), clat * np.sin(lon), np.sin(lat)], axis=-1)


def value_noise(points, rng, octaves, base_freq):
    """Fractal 3-D value noise sampled at unit vectors (seam-free on a sphere)."""
    result = np.zeros(points.shape[:-1])
    amplitude = 1.0
    total = 0.0
    freq = base_freq
    size = 64
    for _ in range(octaves):
        lattice = rng.random((size, size, size))
        p = points * freq + size / 2.0 + rng.random(3) * 7.0
        i0 = np.floor(p).astype(np.int64)
        f = p - i0
        f = f * f * (3.0 - 2.0 * f)
        acc = np.zeros(points.shape[:-1])
        for dx in (0, 1):
            wx = f[..., 0] if dx else 1.0 - f[..., 0]
            for dy in (0, 1):
                wy = f[..., 1] if dy else 1.0 - f[..., 1]
                for dz in (0, 1):
                    wz = f[..., 2] if dz else 1.0 - f[..., 2]
                    v = lattice[(i0[..., 0] + dx) % size,
                                (i0[..., 1] + dy) % size,
                                (i0[..., 2] + dz) % size]
                    acc += wx * wy * wz * v
        result += amplitude * acc
        total += amplitude
        amplitude *= 0.55
        freq *= 2.0
    result /= total
    # Standardise, so callers can shape contrast independent of octave count.
    return (result - result.mean()) / result.std()


def upsample_wrapped(small, width, height):
    """Bilinear upsampling that wraps around in longitude."""
    sh, sw = small.shape
    xs = (np.arange(width) + 0.5) * sw / width - 0.5
    ys = (np.arange(height) + 0.5) * sh / height - 0.5
    x0 = np.floor(xs).astype(np.int64)
    fx = xs - x0
    y0 = np.clip(np.floor(ys).astype(np.int64), 0, sh - 1)
    y1 = np.clip(y0 + 1, 0, sh - 1)
    fy = np.clip(ys - np.floor(ys), 0.0, 1.0)
    fy = np.where(np.floor(ys) < 0, 0.0, fy)
    xa = x0 % sw
    xb = (x0 + 1) % sw
    top = small[y0][:, xa] * (1 - fx) + small[y0][:, xb] * fx
    bottom = small[y1][:, xa] * (1 - fx) + small[y1][:, xb] * fx
    return top * (1 - fy)[:, None] + bottom * fy[:, None]


class Sky:
    def __init__(self, width):
        self.width = width
        self.height = width // 2
        self.step = np.pi / self.height          # angular size of a pixel
        self.lon, self.lat = pixel_grid(self.width, self.height)
        self.linear = np.zeros((self.height, self.width, 3))

    def galaxy_frame(self):
        # The band is a great circle whose pole sits 62 degrees from the
        # sphere's spin axis, so it crosses the sky at a slant.
        tilt = np.radians(62.0)
        node = np.radians(35.0)
        pole = np.array([np.sin(tilt) * np.cos(node), np.sin(tilt) * np.sin(node), np.cos(tilt)])
        centre = np.cross(pole, [0.0, 0.0, 1.0])
        centre /= np.linalg.norm(centre)
        # Put the bright core a little way along the band.
        angle = np.radians(-40.0)
        side = np.cross(pole, centre)
        centre = centre * np.cos(angle) + side * np.sin(angle)
        return pole, centre

    def glow(self, rng):
        """Brightness of the Milky Way (0..1), plus a per-pixel band weight."""
        sw, sh = 1024, 512
        lon, lat = pixel_grid(sw, sh)
        pts = unit_vectors(lon[None, :], lat[:, None])
        pole, centre = self.galaxy_frame()
        b = np.arcsin(np.clip(pts @ pole, -1, 1))           # galactic latitude
        towards_core = np.clip(pts @ centre, -1, 1)
        core = np.exp(-(np.arccos(towards_core) / np.radians(35.0)) ** 2)
        width = np.radians(5.0) + np.radians(6.0) * core
        # Ragged edges: the band's width wanders along its length.
        edge = value_noise(pts, rng, octaves=4, base_freq=2.5)
        width = width * np.clip(1.0 + 0.35 * edge, 0.5, 1.6)
        band = np.exp(-(b / width) ** 2)
        clouds = value_noise(pts, rng, octaves=7, base_freq=4.0)
        lanes = value_noise(pts, rng, octaves=6, base_freq=7.0)
        # Knotty star clouds, cut by darker dust lanes near the mid-plane.
        structure = 0.22 + 0.78 * np.clip(0.55 + 0.32 * clouds, 0.0, 1.0) ** 2
        rift = np.exp(-((b - np.radians(0.8)) / np.radians(2.2)) ** 2)
        dust = 1.0 - 0.85 * rift * np.clip(0.55 + 0.5 * lanes, 0.0, 1.0)
        glow = band * structure * dust * (0.40 + 0.60 * core)
        glow = upsample_wrapped(glow, self.width, self.height)
        density = upsample_wrapped(band * (0.4 + 0.6 * structure) * dust, self.width, self.height)
        return glow, density, pole

    def random_directions(self, rng, count):
        z = rng.uniform(-1.0, 1.0, count)
        lon = rng.uniform(-np.pi, np.pi, count)
        return lon, np.arcsin(z)

    def band_directions(self, rng, count, pole):
        """Directions clustered about the galactic plane."""
        e1 = np.cross(pole, [0.0, 0.0, 1.0])
        e1 /= np.linalg.norm(e1)
        e2 = np.cross(pole, e1)
        along = rng.uniform(0.0, 2.0 * np.pi, count)
        b = rng.normal(0.0, np.radians(6.0), count)
        v = (np.cos(b)[:, None] * (np.cos(along)[:, None] * e1 + np.sin(along)[:, None] * e2)
             + np.sin(b)[:, None] * pole)
        return np.arctan2(v[:, 1], v[:, 0]), np.arcsin(np.clip(v[:, 2], -1, 1))

    def splat(self, lon, lat, flux, tint, sigma_px, halo):
        """Add one star: a Gaussian core of sigma_px pixels plus a faint wide halo."""
        sigma = sigma_px * self.step
        halo_sigma = sigma * 4.0
        reach = (halo_sigma if halo > 0 else sigma) * 3.2
        h, w, step = self.height, self.width, self.step
        y_lo = max(0, int(np.floor((np.pi / 2 - lat - reach) / step)))
        y_hi = min(h - 1, int(np.ceil((np.pi / 2 - lat + reach) / step)))
        rows = np.arange(y_lo, y_hi + 1)
        row_lat = self.lat[rows]
        cos_lat = np.cos(row_lat)
        # Longitude span that the star's disc covers on each row.
        max_dlon = np.pi
        with np.errstate(divide="ignore"):
            span = np.where(cos_lat > 1e-6, reach / cos_lat, max_dlon)
        if abs(lat) + reach >= np.pi / 2:
            span[:] = max_dlon
        span = np.minimum(span.max(), max_dlon)
        half = int(np.ceil(span / step)) + 1
        x_c = int(np.floor((lon + np.pi) / step))
        cols = np.arange(x_c - half, x_c + half + 1)
        if len(cols) > w:
            cols = np.arange(0, w)
        cols_wrapped = cols % w
        col_lon = self.lon[cols_wrapped]
        # Great-circle distance from the star to every pixel centre.
        cosd = (np.sin(lat) * np.sin(row_lat)[:, None]
                + np.cos(lat) * cos_lat[:, None] * np.cos(col_lon[None, :] - lon))
        d = np.arccos(np.clip(cosd, -1.0, 1.0))
        k = np.exp(-0.5 * (d / sigma) ** 2)
        if halo > 0:
            k = k + halo * np.exp(-0.5 * (d / halo_sigma) ** 2)
        k[d > reach] = 0.0
        self.linear[rows[:, None], cols_wrapped[None, :], :] += (flux * k)[..., None] * tint

    def tone(self, linear):
        return (1.0 - np.exp(-linear)) ** (1.0 / GAMMA)


def tone_curve(tint, levels, top):
    """Palette colours along the tone curve of one tint, evenly spaced in output brightness."""
    exposure = np.geomspace(1e-7, top, 6000)
    colours = (1.0 - np.exp(-exposure[:, None] * tint[None, :])) ** (1.0 / GAMMA)
    brightness = colours.max(axis=1)
    targets = np.linspace(brightness[0], brightness[-1], levels + 1)[1:]
    idx = np.searchsorted(brightness, targets).clip(0, len(exposure) - 1)
    return colours[idx]


def build_palette(glow_top):
    entries = [np.zeros(3)]
    for tint in TINTS:
        entries.extend(tone_curve(tint, RAMP_LEVELS, 6.0))
    entries.extend(tone_curve(GLOW_TINT, GLOW_LEVELS, glow_top * 1.15))
    pal = np.round(np.array(entries) * 255.0).clip(0, 255).astype(np.uint8)
    return pal


def main():
    out = sys.argv[1]
    width = int(sys.argv[2]) if len(sys.argv) > 2 else 4096
    rng = np.random.default_rng(SEED)
    sky = Sky(width)
    scale = width / 4096.0   # star sizes are tuned for the 4096-pixel sky

    glow, density, pole = sky.glow(rng)
    glow_strength = 0.016
    sky.linear += (glow * glow_strength)[..., None] * GLOW_TINT

    # Countless faint stars, most of them in the Milky Way: single pixels.
    n_dust = int(260000 * scale * scale)
    d_lon, d_lat = sky.band_directions(rng, n_dust, pole)
    dy = np.clip(((np.pi / 2 - d_lat) / sky.step).astype(np.int64), 0, sky.height - 1)
    dx = ((d_lon + np.pi) / sky.step).astype(np.int64) % sky.width
    keep = rng.random(n_dust) < density[dy, dx] * 1.2
    dy, dx = dy[keep], dx[keep]
    d_flux = 0.0035 * rng.pareto(3.0, dy.size) + 0.0015
    d_tint = TINTS[rng.choice(len(TINTS), dy.size, p=TINT_WEIGHTS)]
    np.add.at(sky.linear, (dy, dx), d_flux[:, None] * d_tint)

    # Resolved stars: uniform over the sphere plus extra ones along the band.
    n_sky = int(26000 * scale * scale)
    n_band = int(9000 * scale * scale)
    lon1, lat1 = sky.random_directions(rng, n_sky)
    lon2, lat2 = sky.band_directions(rng, n_band, pole)
    lons = np.concatenate([lon1, lon2])
    lats = np.concatenate([lat1, lat2])
    # Magnitudes with the steep rise in number towards faint stars.
    mags = 7.2 - rng.exponential(1.0 / (0.52 * np.log(10.0)), lons.size)
    mags = np.maximum(mags, -1.2)
    tints = rng.choice(len(TINTS), lons.size, p=TINT_WEIGHTS)
    order = np.argsort(-mags)   # faint first; order does not matter for a sum
    for i in order:
        m = mags[i]
        flux = 0.022 * 10.0 ** (-0.4 * (m - 6.0))
        bright = np.clip((4.0 - m) / 5.0, 0.0, 1.0)
        sigma_px = (0.52 + 0.55 * bright) * scale
        halo = 0.05 * bright
        sky.splat(lons[i], lats[i], flux, TINTS[tints[i]], max(sigma_px, 0.3), halo)

    rgb = sky.tone(sky.linear)
    palette = build_palette(glow.max() * glow_strength)
    pal_img = Image.new("P", (1, 1))
    flat = np.zeros((256, 3), dtype=np.uint8)
    flat[: len(palette)] = palette
    # Unused slots repeat black so that nothing maps to them.
    pal_img.putpalette(flat.reshape(-1).tolist())
    img8 = Image.fromarray(np.round(rgb * 255.0).clip(0, 255).astype(np.uint8), "RGB")
    indexed = img8.quantize(palette=pal_img, dither=Image.Dither.NONE)
    index = np.array(indexed)
    index[index >= len(palette)] = 0
    indexed = Image.fromarray(index, "P")
    # Store only the entries that the palette defines.
    indexed.putpalette(palette.reshape(-1).tolist())
    indexed.save(out, format="PNG", optimize=True)


if __name__ == "__main__":
    main()
