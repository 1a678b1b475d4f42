#!/usr/bin/python3
"""Character accuracy and time per page of lumigrab-cli ocr against Tesseract 5 (chi_sim).

Two sets of pages:
  rendered  pages drawn here in fonts the template trainer never uses (Droid Sans Fallback,
            LXGW WenKai, AR PL SungtiL GB for Chinese; DejaVu Serif for English), then made to
            look photographed: turned slightly, uneven light, blur, noise, JPEG. Deterministic.
  real      the text images of ../shared/testdata/chinese-ocr (IMAGE + IMAGE.txt).
Accuracy = 1 - edit distance / reference length, white space ignored and full-width forms
folded to their ASCII look-alikes; English is also reported with spaces (runs of white space
as one blank). Tesseract runs with --psm 3, -l chi_sim+eng and one OpenMP thread. Time is the
processor time of the reader's process (user + system, all its threads), so a busy machine does
not distort it much. Two time figures: one process per page, and a batch where one process reads
all pages of a set (lumigrab-cli ocr takes several images, Tesseract a list file), per page its
processor time divided by the pages, so that start-up and model loading are shared alike.

A third set, behind --tuning, checks changes to the English reading for over-fitting to the
English page above: another paragraph, in DejaVu Serif and in GNU FreeSerif (a face the
trainer never uses either); and likewise other Chinese paragraphs in the three Chinese fonts
(tuning-zh), on which the weights of the Chinese language model were tuned.

Usage: bench/recognition/ocr_compare.py --cli build-release/src/cli/lumigrab-cli
       [--template FILE] [--real DIR] [--work DIR] [--no-tesseract] [--tuning]
Needs tesseract-ocr, tesseract-ocr-chi-sim, python3-pil and the evaluation fonts
(scripts/install-deps.sh).
"""
import argparse
import io
import os
import pathlib
import random
import resource
import subprocess
import sys
import unicodedata

from PIL import Image, ImageDraw, ImageFilter, ImageFont

CHINESE_FONTS = [
    ("droid", "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"),
    ("wenkai", "/usr/share/fonts/truetype/lxgw-wenkai/LXGWWenKai-Regular.ttf"),
    ("gbsn", "/usr/share/fonts/truetype/arphic-gbsn00lp/gbsn00lp.ttf"),
]
ENGLISH_FONTS = [("dejavuserif", "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf")]
TUNING_FONTS = ENGLISH_FONTS + [("freeserif", "/usr/share/fonts/truetype/freefont/FreeSerif.ttf")]

CHINESE_TEXT = (
    "文档摄像头把纸张放在桌面上拍摄，程序自动找出页面的边缘，纠正倾斜并裁去多余的部分。"
    "拍好的图像可以保存为图片、合并成多页文件，也可以交给文字识别，把印刷的汉字变成可以编辑的文本。"
    "识别的第一步是把图像变成黑白两色，再按行切分，然后把每一行切成一个一个的字。"
    "每个字先缩放到同样的大小，再计算笔画方向的特征，最后和模板中的每一类比较，距离最小的就是结果。"
    "光线不均匀、纸张弯曲、镜头模糊和压缩造成的噪声都会影响识别的准确率，所以训练时要模拟这些情况。"
    "我们在会议室里试用了一个星期，老师和学生都觉得操作简单，扫描一本书只需要几分钟。"
    "今天天气很好，上午九点我们在学校门口集合，乘车去博物馆参观古代的书画和瓷器。"
    "中华人民共和国成立以后，国家大力发展教育事业，全国的识字人数逐年增加。"
    "经济、科技、文化和社会的发展都离不开人才，培养人才要从基础教育做起。"
    "请在表格中填写您的姓名、地址和联系电话，我们会在三个工作日内与您联系。"
)
# Other Chinese paragraphs, read in the evaluation's fonts with --tuning, so that the engine's
# parameters are not fitted to the text they are judged on.
CHINESE_TUNING_TEXT = (
    "春天来了，河边的柳树发出了新芽，孩子们在草地上放风筝，老人坐在长椅上晒太阳。"
    "图书馆每天早上八点开门，晚上十点关门，借书的时候需要带上借书证，每次最多可以借五本。"
    "这家工厂去年生产了两万台机器，其中一半出口到欧洲和非洲，利润比前年提高了百分之十五。"
    "医生建议他少吃油腻的食物，多喝水，每天坚持散步半个小时，注意休息，不要熬夜。"
    "会议决定由张经理负责新产品的市场调查，李主任负责技术方案，下个月底以前提交报告。"
    "山上的空气非常新鲜，我们沿着小路走到山顶，看见远处的村庄和一条弯弯曲曲的小河。"
    "为了保护环境，城市里的垃圾要分类处理，废纸、塑料和玻璃都可以回收再利用。"
    "他从小就喜欢读历史故事，长大以后考上了大学的历史系，现在是一名中学老师。"
    "火车晚点了两个小时，车站的广播一遍又一遍地向旅客道歉，大家只好在候车室里等待。"
    "这本词典收录了常用汉字和词语的读音、意义和用法，适合学生和外国朋友学习使用。"
)
ENGLISH_TEXT = (
    "The document camera photographs a page lying on the desk. The program finds the edges of "
    "the sheet, corrects its tilt and crops the rest away. A capture can be saved as a picture, "
    "joined into a PDF file, or read by the character recognition, which turns printed text "
    "into text that can be edited. Uneven light, curved paper, a soft lens and compression noise "
    "all lower the accuracy, so the training imitates them. We tested it for a week in a meeting "
    "room; teachers and students found it simple, and a whole book took only a few minutes."
)
TUNING_TEXT = (
    "Every morning the librarian unlocks the reading room, switches on the lamps and checks "
    "that the scanner beside the window is ready. Visitors bring old letters, maps and "
    "receipts; some of them are brittle, faded or folded many times. She flattens each sheet "
    "under a glass plate, waits until the light is even, and presses the button once. Within "
    "a second the picture appears on the screen, straightened and cropped, and the text below "
    "it can be searched, copied or printed. At the end of the day the files are sorted by "
    "date, checked for mistakes and stored twice, on the office computer and on a small drive "
    "kept in a different building."
)


def fold(text):
    """Full-width forms as their ASCII look-alikes."""
    out = []
    for ch in text:
        code = ord(ch)
        if 0xFF01 <= code <= 0xFF5E:
            ch = chr(code - 0xFEE0)
        elif ch == "\u3000":
            ch = " "
        out.append(ch)
    return "".join(out)


def without_space(text):
    return "".join(fold(text).split())


def with_single_spaces(text):
    return " ".join(fold(text).split())


def edit_distance(a, b):
    previous = list(range(len(b) + 1))
    for i, ca in enumerate(a, 1):
        current = [i]
        for j, cb in enumerate(b, 1):
            current.append(min(previous[j] + 1, current[j - 1] + 1,
                               previous[j - 1] + (ca != cb)))
        previous = current
    return previous[-1]


def accuracy(reference, result):
    if not reference:
        return 1.0 if not result else 0.0
    return max(0.0, 1.0 - edit_distance(reference, result) / len(reference))


def wrap(text, font, width, draw):
    """Lines of text no wider than width (characters for Chinese, words for English)."""
    lines, line = [], ""
    units = text.split(" ") if " " in text else list(text)
    joiner = " " if " " in text else ""
    for unit in units:
        candidate = line + joiner + unit if line else unit
        if draw.textlength(candidate, font=font) > width and line:
            lines.append(line)
            line = unit
        else:
            line = candidate
    if line:
        lines.append(line)
    return lines


def photographed(image, seed):
    """A rendered page as a camera sees it: turned, lit unevenly, blurred, noisy, JPEG."""
    rng = random.Random(seed)
    image = image.rotate(rng.uniform(-1.2, 1.2), resample=Image.BICUBIC, expand=False,
                         fillcolor=235)
    w, h = image.size
    light = Image.linear_gradient("L").resize((w, h)).rotate(rng.uniform(0, 360))
    light = light.point(lambda v: int(v * rng.uniform(0.2, 0.3)))
    image = Image.composite(image.point(lambda v: max(0, v - 40)), image,
                            light.point(lambda v: min(255, v * 2)))
    image = image.filter(ImageFilter.GaussianBlur(rng.uniform(0.5, 0.9)))
    noise = Image.effect_noise((w, h), rng.uniform(6, 10))
    image = Image.blend(image, noise, 0.06)
    buffer = io.BytesIO()
    image.save(buffer, "JPEG", quality=rng.randint(70, 85))
    return Image.open(io.BytesIO(buffer.getvalue()))


def render_page(text, font_path, size, seed, english):
    width, margin = 1600, 80
    font = ImageFont.truetype(font_path, size)
    probe = ImageDraw.Draw(Image.new("L", (10, 10)))
    lines = wrap(text, font, width - 2 * margin, probe)
    step = int(size * 1.8)
    page = Image.new("L", (width, margin * 2 + step * len(lines)), 235)
    draw = ImageDraw.Draw(page)
    for i, line in enumerate(lines):
        draw.text((margin, margin + i * step), line, font=font, fill=35)
    return photographed(page, seed), "\n".join(lines)


def make_tuning_pages(work):
    files = []
    for index, (name, path) in enumerate(TUNING_FONTS):
        for size in (28, 36):
            image, reference = render_page(TUNING_TEXT, path, size, 700 + 10 * index + size, True)
            file = work / f"tuning-{name}-{size}.png"
            image.save(file)
            files.append(("tuning", file, reference))
    for index, (name, path) in enumerate(CHINESE_FONTS):
        for size in (30, 40):
            image, reference = render_page(CHINESE_TUNING_TEXT, path, size,
                                           500 + index * 100 + size, False)
            file = work / f"tuning-zh-{name}-{size}.png"
            image.save(file)
            files.append(("tuning-zh", file, reference))
    return files


def make_rendered_pages(work):
    pages = []
    for index, (name, path) in enumerate(CHINESE_FONTS):
        for size in (30, 40):
            image, reference = render_page(CHINESE_TEXT, path, size, index * 100 + size, False)
            pages.append(("chinese", f"{name}-{size}", image, reference))
    for index, (name, path) in enumerate(ENGLISH_FONTS):
        for size in (28, 36):
            image, reference = render_page(ENGLISH_TEXT, path, size, 900 + size, True)
            pages.append(("english", f"{name}-{size}", image, reference))
    files = []
    for kind, name, image, reference in pages:
        file = work / f"{kind}-{name}.png"
        image.save(file)
        (work / f"{kind}-{name}.txt").write_text(reference, encoding="utf-8")
        files.append((kind, file, reference))
    return files


def real_pages(folder):
    files = []
    for image in sorted(folder.iterdir()):
        if image.suffix.lower() not in (".png", ".jpg", ".jpeg"):
            continue
        reference = image.with_suffix(".txt")
        if reference.exists():
            files.append(("real", image, reference.read_text(encoding="utf-8")))
    return files


def timed(command, env=None):
    """Standard output of the command and the processor seconds it used."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    result = subprocess.run(command, capture_output=True, text=True, env=env)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    used = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return result.stdout, used


def run_lumigrab(cli, template, images):
    return timed([cli, "ocr"] + [str(image) for image in images] +
                 (["--template", template] if template else []))


# One OpenMP thread: on an idle core Tesseract's worker threads spin while they wait, and that
# waiting would count as its processor time, flattering the comparison.
TESSERACT_ENV = dict(os.environ, OMP_THREAD_LIMIT="1")
TESSERACT_OPTIONS = ["-l", "chi_sim+eng", "--psm", "3"]


def run_tesseract(image):
    return timed(["tesseract", str(image), "-"] + TESSERACT_OPTIONS, TESSERACT_ENV)


def run_tesseract_batch(images, work):
    """Tesseract over a list file of the images, its text written to a file in work."""
    listing = work / "tesseract-batch.txt"
    listing.write_text("".join(f"{image}\n" for image in images), encoding="utf-8")
    return timed(["tesseract", str(listing), str(work / "tesseract-batch-out")] +
                 TESSERACT_OPTIONS, TESSERACT_ENV)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", required=True)
    parser.add_argument("--template")
    parser.add_argument("--real", default=str(pathlib.Path(__file__).resolve().parents[3]
                                              / "shared" / "testdata" / "chinese-ocr"),
                        help="text images with IMAGE.txt beside (default ../shared/testdata/"
                             "chinese-ocr beside the repository)")
    parser.add_argument("--work", default="/tmp/lumigrab-ocr-compare")
    parser.add_argument("--no-tesseract", action="store_true")
    parser.add_argument("--show", action="store_true", help="print every recognized text")
    parser.add_argument("--tuning", action="store_true",
                        help="also read other paragraphs: English in two unseen faces, Chinese "
                             "in the evaluation's fonts (tuning-zh), to tune parameters on text "
                             "that is not the evaluation text")
    args = parser.parse_args()
    work = pathlib.Path(args.work)
    work.mkdir(parents=True, exist_ok=True)

    pages = make_rendered_pages(work)
    if args.tuning:
        pages += make_tuning_pages(work)
    real = pathlib.Path(args.real)
    if real.is_dir():
        pages += real_pages(real)
    readers = [("lumigrab", lambda image: run_lumigrab(args.cli, args.template, [image]))]
    batch_readers = [("lumigrab", lambda images: run_lumigrab(args.cli, args.template, images))]
    if not args.no_tesseract:
        readers.append(("tesseract", run_tesseract))
        batch_readers.append(("tesseract", lambda images: run_tesseract_batch(images, work)))

    totals = {}
    print(f"{'page':40} {'reader':10} {'acc':>7} {'acc+sp':>7} {'cpu s':>7}")
    for kind, image, reference in pages:
        for reader, run in readers:
            text, seconds = run(image)
            plain = accuracy(without_space(reference), without_space(text))
            spaced = accuracy(with_single_spaces(reference), with_single_spaces(text))
            key = (kind, reader)
            sums = totals.setdefault(key, [0, 0, 0.0, 0.0, 0.0, 0])
            ref_len = len(without_space(reference))
            sums[0] += ref_len
            sums[1] += plain * ref_len
            sums[2] += spaced * len(with_single_spaces(reference))
            sums[3] += len(with_single_spaces(reference))
            sums[4] += seconds
            sums[5] += 1
            print(f"{image.name[:40]:40} {reader:10} {plain:7.1%} {spaced:7.1%} {seconds:7.2f}")
            if args.show:
                print("   ", text.strip().replace("\n", " | ")[:300])
    batch = {}
    for kind in sorted({kind for kind, _, _ in pages}):
        images = [image for page_kind, image, _ in pages if page_kind == kind]
        for reader, run in batch_readers:
            _, seconds = run(images)
            batch[(kind, reader)] = seconds / len(images)
    print()
    print(f"{'set':10} {'reader':10} {'char acc':>9} {'with spaces':>12} {'cpu s/page':>10} "
          f"{'batch s/page':>12} pages")
    for (kind, reader), sums in sorted(totals.items()):
        print(f"{kind:10} {reader:10} {sums[1] / max(1, sums[0]):9.1%} "
              f"{sums[2] / max(1, sums[3]):12.1%} {sums[4] / sums[5]:10.2f} "
              f"{batch[(kind, reader)]:12.3f} {sums[5]}")


if __name__ == "__main__":
    sys.exit(main())
