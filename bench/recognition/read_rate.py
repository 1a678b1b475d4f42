#!/usr/bin/python3
"""Read rate of lumigrab's barcode stage against Debian's zbarimg and ZXing-cpp.

Every folder under the photo root holds N.png with its expected text in N.txt (exact bytes,
no added newline). A photo counts as read by a reader when one of the codes the reader reports
has exactly the expected bytes (see same_code and zbarimg_reads for the two allowances). Prints one line per folder and the totals, and with
--misses the photos each reader missed.

Usage: bench/recognition/read_rate.py --cli build-release/src/cli/lumigrab-cli [PHOTO_ROOT]
Needs zbar-tools and python3-zxing-cpp, python3-pil (scripts/install-deps.sh).
"""
import argparse
import json
import pathlib
import subprocess
import sys



def default_root():
    """The shared photo folder beside the clone (or beside a folder holding the clone)."""
    for folder in pathlib.Path(__file__).resolve().parents:
        candidate = folder / "shared" / "testdata" / "barcodes"
        if candidate.is_dir():
            return candidate
    return None


def photos(root):
    """(folder name, image path, expected bytes) for every photo with a ground-truth file."""
    for folder in sorted(p for p in root.iterdir() if p.is_dir()):
        for image in sorted(folder.glob("*.png"), key=lambda p: (len(p.stem), p.stem)):
            truth = image.with_suffix(".txt")
            if truth.is_file():
                yield folder.name, image, truth.read_bytes()


def same_code(kind, text, expected):
    """The reported text is the expected one; a UPC-A code (12 digits) also counts in the
    13-digit EAN-13 form with a leading 0 that ZBar reports by default."""
    if text == expected:
        return True
    return kind == "EAN-13" and len(expected) == 12 and text == b"0" + expected


def zbarimg_reads(image, expected):
    # With -Sbinary zbarimg writes the codes' bytes back to back, without separators, so a
    # read is the expected text anywhere in the output (lenient in zbarimg's favour).
    result = subprocess.run(["zbarimg", "-q", "--raw", "-Sbinary", str(image)],
                            capture_output=True)
    return expected in result.stdout


def zxing_reads(image, expected):
    import zxingcpp
    from PIL import Image
    with Image.open(image) as picture:
        results = zxingcpp.read_barcodes(picture)
    return any(r.text.encode("utf-8", "surrogateescape") == expected for r in results)


def lumigrab_reads(cli, image, expected):
    result = subprocess.run([cli, "barcode", "--json", str(image)], capture_output=True)
    if result.returncode != 0 or not result.stdout.strip():
        return False
    try:
        document = json.loads(result.stdout.decode("utf-8", "surrogateescape"))
    except ValueError:
        return False
    return any(same_code(kind, text.encode("utf-8", "surrogateescape"), expected)
               for entry in document.get("Code", []) for kind, text in entry.items())


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("root", nargs="?", type=pathlib.Path, default=default_root())
    parser.add_argument("--cli", help="lumigrab-cli to measure (omit to compare the peers only)")
    parser.add_argument("--misses", action="store_true", help="list the photos each reader missed")
    args = parser.parse_args()
    if args.root is None:
        parser.error("no photo folder found; give PHOTO_ROOT")

    readers = {"zbarimg": zbarimg_reads, "zxing-cpp": zxing_reads}
    if args.cli:
        readers = {"lumigrab": lambda i, e: lumigrab_reads(args.cli, i, e), **readers}
    totals = {name: 0 for name in readers}
    misses = {name: [] for name in readers}
    per_folder = {}
    count = 0
    for folder, image, expected in photos(args.root):
        count += 1
        row = per_folder.setdefault(folder, {name: 0 for name in readers} | {"photos": 0})
        row["photos"] += 1
        for name, reads in readers.items():
            if reads(image, expected):
                row[name] += 1
                totals[name] += 1
            else:
                misses[name].append(f"{folder}/{image.name}")

    names = list(readers)
    print(f"{'folder':<12}{'photos':>8}" + "".join(f"{n:>12}" for n in names))
    for folder, row in per_folder.items():
        print(f"{folder:<12}{row['photos']:>8}" + "".join(f"{row[n]:>12}" for n in names))
    print(f"{'total':<12}{count:>8}" + "".join(f"{totals[n]:>12}" for n in names))
    if args.misses:
        for name in names:
            print(f"{name} missed: {' '.join(misses[name])}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
