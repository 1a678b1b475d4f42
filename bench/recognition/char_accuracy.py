#!/usr/bin/python3
"""Top-1 accuracy of the OCR template on single characters in fonts the trainer never uses.

Each class the font has (every STEP-th of the hanzi, every Latin letter, digit and punctuation
mark) is drawn at a random size from 18 to 52 pixels, photographed (turn, blur, uneven light,
noise, JPEG) and cut out as the OCR pipeline cuts characters, then classified by the template.
Reported per font, separately for hanzi and for the rest: top-1, top-1 with look-alikes folded
(full-width forms and their ASCII twins, C/c O/o S/s U/u V/v W/w X/x Z/z, which the pipeline
tells apart from the line's geometry), top-5, the best distance's median and 90th and 95th
percentiles, the share of genuine characters below the reject distance 0.32, and the shares
above it of hanzi turned a quarter, half or three quarters (those that do not read as
themselves, then all), of two characters side by side and of random strokes, followed by the
most frequent confusions and the trade-off: the same shares above the distance below which 95,
97 and 99 % of the font's genuine characters fall. This measures the classifier alone, without line
finding or character cutting; it is never used to train or calibrate the template.

Usage: bench/recognition/char_accuracy.py --trainer build-release/tools/ocr-trainer/lumigrab-ocr-trainer
       --template build-release/src/cli/OCR_RLDA_LN_Gra.tpl [--step 3] [--threads 2]
Needs the evaluation fonts (scripts/install-deps.sh).
"""
import argparse
import subprocess
import sys

CHINESE_FONTS = [
    "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
    "/usr/share/fonts/truetype/lxgw-wenkai/LXGWWenKai-Regular.ttf",
    "/usr/share/fonts/truetype/arphic-gbsn00lp/gbsn00lp.ttf",
]
LATIN_FONTS = CHINESE_FONTS + ["/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"]
LATIN = "".join(chr(c) for c in range(0x21, 0x7F)) + "，。、；：？！“”‘’（）《》【】—…·「」"


def gb2312_hanzi():
    hanzi = []
    for lead in range(0xB0, 0xF8):
        for trail in range(0xA1, 0xFF):
            try:
                hanzi.append(bytes([lead, trail]).decode("gb2312"))
            except UnicodeDecodeError:
                pass
    return "".join(hanzi)


def judge(args, fonts, chars, step):
    command = [args.trainer, "--judge", args.template, "--threads", str(args.threads),
               "--step", str(step), "--chars", chars]
    for font in fonts:
        command += ["--font", font]
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--trainer", required=True)
    parser.add_argument("--template", required=True)
    parser.add_argument("--step", type=int, default=3, help="judge every STEP-th hanzi")
    parser.add_argument("--threads", type=int, default=2)
    args = parser.parse_args()
    print(judge(args, CHINESE_FONTS, gb2312_hanzi()[::args.step], 1), end="")
    print(judge(args, LATIN_FONTS, LATIN, 1), end="")


if __name__ == "__main__":
    sys.exit(main())
