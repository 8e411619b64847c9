#!/usr/bin/env python3
"""Finishes the linked page in SITE_DIR: the home-screen icons rendered from the game's icon,
the web app manifest, the service worker that keeps this build's files for offline play, the
files' sizes and build id written into the page, and a brotli and a gzip copy of every text and
binary file beside it (the server sends those as they are).

    finish_site.py SITE_DIR ICON_SVG SW_TEMPLATE MANIFEST_TEMPLATE
"""
import gzip
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys

site, icon_svg, sw_template, manifest_template = sys.argv[1:5]

# The same art as the desktop's icon. The maskable one is drawn smaller on the sky's colour,
# so a home screen that cuts it to a circle or a drop still shows all of it.
ICONS = [("icon-192.png", 192, False), ("icon-512.png", 512, False),
         ("icon-maskable-512.png", 512, True)]


def render(svg_text, size, out):
    subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", out],
                   input=svg_text.encode(), check=True)


with open(icon_svg, encoding="utf-8") as f:
    svg = f.read()
inner = re.sub(r"^.*?<svg[^>]*>|</svg>\s*$", "", svg, flags=re.S)
maskable = ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 512 512">'
            '<rect width="512" height="512" fill="#16213e"/>'
            '<g transform="translate(76.8 76.8) scale(0.7)">' + inner + "</g></svg>")
for name, size, mask in ICONS:
    render(maskable if mask else svg, size, os.path.join(site, name))

# The build's id: every file the page loads, so any change makes a new one.
page_files = ["index.html", "index.js", "index.wasm", "index.data"]
html_path = os.path.join(site, "index.html")
with open(html_path, encoding="utf-8") as f:
    html = f.read()
digest = hashlib.sha256()
for name in page_files:
    with open(os.path.join(site, name), "rb") as f:
        digest.update(name.encode() + b"\0" + f.read())
build = digest.hexdigest()[:16]
sizes = {name: os.path.getsize(os.path.join(site, name)) for name in ("index.wasm", "index.data")}
html = html.replace("@PAPERDOOR_SIZES@", json.dumps(sizes)).replace("@PAPERDOOR_BUILD@", build)
with open(html_path, "w", encoding="utf-8") as f:
    f.write(html)

with open(manifest_template, encoding="utf-8") as f:
    manifest = json.load(f)
manifest["icons"] = [{"src": name, "sizes": f"{size}x{size}", "type": "image/png",
                      "purpose": "maskable" if mask else "any"} for name, size, mask in ICONS]
with open(os.path.join(site, "manifest.webmanifest"), "w", encoding="utf-8") as f:
    json.dump(manifest, f, indent=1)
    f.write("\n")

kept = ["./"] + page_files + ["manifest.webmanifest"] + [name for name, _, _ in ICONS]
with open(sw_template, encoding="utf-8") as f:
    sw = f.read()
sw = sw.replace("@PAPERDOOR_BUILD@", build).replace("@PAPERDOOR_FILES@", json.dumps(kept))
with open(os.path.join(site, "sw.js"), "w", encoding="utf-8") as f:
    f.write(sw)

# Precompressed copies, made once here instead of on every request.
brotli = shutil.which("brotli")
for name in sorted(os.listdir(site)):
    path = os.path.join(site, name)
    if not os.path.isfile(path) or name.endswith((".gz", ".br", ".png")):
        continue
    with open(path, "rb") as f:
        data = f.read()
    with open(path + ".gz", "wb") as f:
        f.write(gzip.compress(data, 9, mtime=0))
    if brotli:
        subprocess.run([brotli, "-f", "-q", "11", "-o", path + ".br", path], check=True)
    elif os.path.exists(path + ".br"):
        os.remove(path + ".br")
print(f"web: build {build}, {len(kept)} files kept offline")
