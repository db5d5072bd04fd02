#!/usr/bin/env python3
"""Release archives for the end-to-end tests, well-formed or hostile.

Usage: make_archive.py KIND OUT FOLDER [TARGET]
  FOLDER is a complete installation directory named zenmora-<version>; the archive holds it as its
  root folder, and KIND adds what makes it hostile (TARGET names a place outside, for the escapes):

  good               the folder alone
  traversal          a file at zenmora-<version>/../../TARGET/escaped
  absolute           a file at TARGET/absolute (an absolute path)
  symlink            a link share/evil -> TARGET, then a file share/evil/escaped through it
  hardlink           a hard link bin/evil to TARGET/hardlinked (outside)
  no-program         the folder without bin/zenmora
  device             a character device bin/null
  setuid             bin/zenmora with the set-user-ID bit
  plain-tar          the folder as an uncompressed tar
  zip                the folder as a zip file
"""
import gzip
import io
import os
import sys
import tarfile
import zipfile

kind, out, folder = sys.argv[1:4]
target = sys.argv[4] if len(sys.argv) > 4 else "/nonexistent"
root = os.path.basename(folder.rstrip("/"))


def add_tree(archive, skip=()):
    for directory, names, files in os.walk(folder):
        names.sort()
        relative = os.path.relpath(directory, os.path.dirname(folder.rstrip("/")))
        archive.add(directory, arcname=relative, recursive=False)
        for name in sorted(files):
            arcname = os.path.join(relative, name)
            if arcname in skip:
                continue
            info = archive.gettarinfo(os.path.join(directory, name), arcname=arcname)
            if kind == "setuid" and arcname == f"{root}/bin/zenmora":
                info.mode |= 0o4000
            with open(os.path.join(directory, name), "rb") as f:
                archive.addfile(info, f)


def entry(archive, name, type_=tarfile.REGTYPE, data=b"escaped\n", linkname=""):
    info = tarfile.TarInfo(name)
    info.type = type_
    info.mode = 0o644
    info.linkname = linkname
    if type_ == tarfile.CHRTYPE:
        info.devmajor, info.devminor = 1, 3
    if type_ == tarfile.REGTYPE:
        info.size = len(data)
        archive.addfile(info, io.BytesIO(data))
    else:
        archive.addfile(info)


if kind == "zip":
    with zipfile.ZipFile(out, "w") as archive:
        for directory, _, files in os.walk(folder):
            for name in files:
                path = os.path.join(directory, name)
                archive.write(path, os.path.relpath(path, os.path.dirname(folder.rstrip("/"))))
    sys.exit(0)

buffer = io.BytesIO()
with tarfile.open(fileobj=buffer, mode="w", format=tarfile.GNU_FORMAT) as archive:
    add_tree(archive, skip={f"{root}/bin/zenmora"} if kind == "no-program" else ())
    if kind == "traversal":
        entry(archive, f"{root}/../../{target.lstrip('/')}/escaped")
    elif kind == "absolute":
        entry(archive, f"{target}/absolute")
    elif kind == "symlink":
        entry(archive, f"{root}/share/evil", tarfile.SYMTYPE, linkname=target)
        entry(archive, f"{root}/share/evil/escaped")
    elif kind == "hardlink":
        entry(archive, f"{root}/bin/evil", tarfile.LNKTYPE, linkname=f"{target}/hardlinked")
    elif kind == "device":
        entry(archive, f"{root}/bin/null", tarfile.CHRTYPE)
    elif kind not in ("good", "no-program", "setuid", "plain-tar"):
        sys.exit(f"unknown kind {kind}")

data = buffer.getvalue()
with open(out, "wb") as f:
    f.write(data if kind == "plain-tar" else gzip.compress(data, mtime=0))
