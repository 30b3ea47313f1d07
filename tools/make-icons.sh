#!/usr/bin/env bash
# Regenerates the application icons of graphism/icons from the drawing
# icon.py (ImageMagick draw primitives).
# The results are committed source art; run this only after changing the drawing.
set -euo pipefail
cd "$(dirname "$0")/../graphism/icons"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The drawing is made on a 512 canvas; it is rendered once at 1024 and scaled down from there.
/usr/bin/convert -size 1024x1024 xc:none -draw "affine 2,0,0,2,0,0 $(python3 icon.py)" "PNG32:$work/master.png"
render() {  # size output
  /usr/bin/convert "$work/master.png" -filter Lanczos -resize "$1x$1" -strip "PNG32:$2"
}
for size in 16 32 64 128 256 512 1024; do render "$size" "$work/$size.png"; done
cp "$work/32.png" 32x32.png
cp "$work/128.png" 128x128.png
cp "$work/256.png" 128x128@2x.png

# icon.ico: 32, 128 and 256 pixels, each stored as PNG. icon.icns: PNG-based entries.
python3 - "$work" <<'PY'
import struct, sys
work = sys.argv[1]
png = lambda size: open(f"{work}/{size}.png", "rb").read()

sizes = [32, 128, 256]
images = [png(s) for s in sizes]
offset = 6 + 16 * len(sizes)
ico = struct.pack("<HHH", 0, 1, len(sizes))
for size, data in zip(sizes, images):
    dim = 0 if size >= 256 else size  # 0 means 256
    ico += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
open("icon.ico", "wb").write(ico + b"".join(images))

entries = [(b"icp4", 16), (b"icp5", 32), (b"icp6", 64), (b"ic07", 128), (b"ic08", 256),
           (b"ic09", 512), (b"ic10", 1024)]
body = b"".join(kind + struct.pack(">I", 8 + len(png(size))) + png(size) for kind, size in entries)
open("icon.icns", "wb").write(b"icns" + struct.pack(">I", 8 + len(body)) + body)
PY
ls -l
