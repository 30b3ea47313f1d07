#!/usr/bin/env python3
"""Checks what the Debian package holds, without installing it.

usage: check_deb.py PACKAGE.deb VERSION
"""
import configparser
import os
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

APP_ID = "com.dosiris.desktop"
DESKTOP = f"usr/share/applications/{APP_ID}.desktop"
METAINFO = f"usr/share/metainfo/{APP_ID}.metainfo.xml"
MIME_PACKAGE = f"usr/share/mime/packages/{APP_ID}.xml"
PLAN_TYPE = "application/x-dosiris-plan"
ICON_SIZES = {32: f"usr/share/icons/hicolor/32x32/apps/{APP_ID}.png",
              128: f"usr/share/icons/hicolor/128x128/apps/{APP_ID}.png",
              256: f"usr/share/icons/hicolor/256x256/apps/{APP_ID}.png"}
# Exactly these files: the test builds (dosiris-automation, dosiris-serve) never ship.
EXPECTED_FILES = {"usr/bin/dosiris", DESKTOP, METAINFO, MIME_PACKAGE, *ICON_SIZES.values()}

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def run(*args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def relation_names(field):
    """Package names of a Depends-like field ("a (>= 1), b | c" → {a, b, c})."""
    names = set()
    for alternatives in field.split(","):
        for rel in alternatives.split("|"):
            name = rel.strip().split(" ")[0].split(":")[0]
            if name:
                names.add(name)
    return names


def owning_packages(sonames):
    """{soname: {package, ...}} from one dpkg look-up (each one scans the whole database)."""
    out = subprocess.run(["dpkg", "-S", *(f"*/{n}" for n in sonames)],
                         capture_output=True, text=True).stdout
    owners = {n: set() for n in sonames}
    for line in out.splitlines():
        packages, _, path = line.partition(": ")
        name = os.path.basename(path.strip())
        if name in owners:
            owners[name] |= {p.strip().split(":")[0] for p in packages.split(",")}
    return owners


def main(deb, version):
    fields = {name: run("dpkg-deb", "-f", deb, name).strip()
              for name in ("Package", "Version", "Architecture", "Maintainer", "Section",
                           "Description", "Depends")}
    arch = run("dpkg", "--print-architecture").strip()
    check(os.path.basename(deb) == f"dosiris_{version}_{arch}.deb",
          f"package file name {os.path.basename(deb)}")
    for name, want in (("Package", "dosiris"), ("Version", version), ("Architecture", arch)):
        check(fields[name] == want, f"{name} is {fields[name]!r}, expected {want!r}")
    for name in ("Maintainer", "Section", "Description"):
        check(fields[name] != "", f"{name} is empty")
    check("\n" in fields["Description"], "Description has no extended description")

    with tempfile.TemporaryDirectory() as root:
        run("dpkg-deb", "-x", deb, root)
        files = set()
        for dirpath, _, names in os.walk(root):
            for n in names:
                files.add(os.path.relpath(os.path.join(dirpath, n), root))
        check(files == EXPECTED_FILES,
              f"unexpected files {sorted(files - EXPECTED_FILES)}, "
              f"missing files {sorted(EXPECTED_FILES - files)}")

        exe = os.path.join(root, "usr/bin/dosiris")
        if os.path.isfile(exe):
            check(os.access(exe, os.X_OK), "usr/bin/dosiris is not executable")
            # Every library the executable links must come from a package it depends on.
            depends = relation_names(fields["Depends"])
            needed = [line.split()[1] for line in run("objdump", "-p", exe).splitlines()
                      if line.strip().startswith("NEEDED")]
            check(needed != [], "the executable links no library")
            for soname, owners in owning_packages(needed).items():
                check(owners & depends,
                      f"{soname} (from {sorted(owners)}) is not covered by Depends: "
                      f"{fields['Depends']!r}")

        for size, rel in ICON_SIZES.items():
            path = os.path.join(root, rel)
            if os.path.isfile(path):
                check(png_size(path) == (size, size),
                      f"{rel} is {png_size(path)}, expected a {size}x{size} PNG")

        desktop_path = os.path.join(root, DESKTOP)
        metainfo_path = os.path.join(root, METAINFO)
        if os.path.isfile(desktop_path) and os.path.isfile(metainfo_path):
            entry = configparser.ConfigParser(interpolation=None, strict=True)
            entry.optionxform = str
            entry.read(desktop_path, encoding="utf-8")
            group = entry["Desktop Entry"]
            # The shell matches the running window to its entry by these names.
            # The one argument the program takes: a plan file to open.
            check(group.get("Exec") == "dosiris %f", f"Exec is {group.get('Exec')!r}")
            check(group.get("TryExec") == "dosiris", f"TryExec is {group.get('TryExec')!r}")
            check(PLAN_TYPE in group.get("MimeType", "").split(";"),
                  f"MimeType is {group.get('MimeType')!r}")
            check(group.get("Icon") == APP_ID, f"Icon is {group.get('Icon')!r}")
            check(group.get("StartupWMClass") == APP_ID,
                  f"StartupWMClass is {group.get('StartupWMClass')!r}")

            component = ET.parse(metainfo_path).getroot()
            check(component.findtext("id") == APP_ID, "metainfo id")
            check(component.findtext("launchable[@type='desktop-id']") ==
                  os.path.basename(DESKTOP), "metainfo launchable")
            releases = [r.get("version") for r in component.findall("releases/release")]
            check(releases[:1] == [version],
                  f"newest metainfo release is {releases[:1]}, expected {version}")

        # The installed type, compiled as the system would: *.dosiris is a plan.
        mime_path = os.path.join(root, MIME_PACKAGE)
        if os.path.isfile(mime_path):
            with tempfile.TemporaryDirectory() as mime_root:
                os.makedirs(os.path.join(mime_root, "packages"))
                with open(mime_path, "rb") as source, \
                        open(os.path.join(mime_root, "packages", os.path.basename(mime_path)), "wb") as copy:
                    copy.write(source.read())
                run("update-mime-database", mime_root)
                with open(os.path.join(mime_root, "globs2"), encoding="utf-8") as globs:
                    check(f"{PLAN_TYPE}:*.dosiris" in globs.read(), "*.dosiris is not a plan file")
                with open(os.path.join(mime_root, "subclasses"), encoding="utf-8") as subclasses:
                    check(f"{PLAN_TYPE} application/json" in subclasses.read(),
                          "a plan file is not a kind of JSON")

    for message in failures:
        print(f"FAIL: {message}")
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
