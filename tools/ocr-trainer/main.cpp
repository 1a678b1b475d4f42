// lumigrab-ocr-trainer: makes the OCR template "OCR_RLDA_LN_Gra.tpl" from fonts of Debian
// packages. Every class is rendered in every training font that has it, photographed several
// times (turn, blur, light, noise, JPEG), cut out and masked as the OCR pipeline does and
// turned into LN + GRA features; a regularized LDA transform and one MQDF model per class are
// learnt, and the discriminant is scaled so that nearly all genuine characters score below the
// pipeline's reject distance of 0.32; how many turned characters and shapes that are no
// character score above it is reported.
//
// Usage: lumigrab-ocr-trainer OUTPUT [--chars UTF8TEXT] [--variants N] [--threads N]
//        [--dims K] [--guard-dims G] [--eigenvectors k] [--lda-shrink S] [--class-shrink S]
//        [--genuine-kept Q]
// --guard-dims gives G of the K axes to telling shapes that are no character from characters
// (see LearnTransform); --genuine-kept is the share of genuine calibration characters that
// score below the reject distance. Both change the template; the build uses the defaults.
//    or: lumigrab-ocr-trainer --judge TEMPLATE --font FILE[:FACE]... [--step N] [--chars ...]
// The second form judges a finished template on fonts it never saw (see Judge.h).
// The result depends only on the fonts and the arguments (seeded generators).
#include "ClassSet.h"
#include "Fonts.h"
#include "Judge.h"
#include "Matches.h"
#include "Model.h"
#include "Parallel.h"
#include "Samples.h"
#include "Statistics.h"

#include "recognition/MqdfClassifier.h"
#include "recognition/TplMatrix.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <random>
#include <string>
#include <thread>

namespace lumigrab::trainer {
namespace {

constexpr double kRejectDistance = 0.32;
// Share of the genuine calibration characters that score below the reject distance.
constexpr double kGenuineKept = 0.99;
// Characters photographed for the calibration (spread evenly over the classes).
constexpr int kCalibrationProbes = 2400;

struct Options {
    std::string output;
    std::u32string chars;  // empty: all classes
    int variants = 3;
    int threads = 2;
    double genuineKept = kGenuineKept;
    TrainingSettings settings;
    // Judging mode: the template judged (instead of made) on fonts it never saw.
    std::string judge;
    std::vector<FontFace> judgeFonts;
    int judgeStep = 1;
};

std::u32string Utf8ToUtf32(const std::string& text) {
    std::u32string result;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = text[i];
        int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t code = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (int j = 1; j < length && i + j < text.size(); ++j)
            code = (code << 6) | (static_cast<unsigned char>(text[i + j]) & 0x3F);
        result.push_back(code);
        i += length;
    }
    return result;
}

// Whether the font draws the class and is fit to teach it.
bool Teaches(const FontFace& font, const GlyphRenderer& renderer, const CharacterClass& c) {
    return renderer.HasGlyph(c.code) && (font.latin || c.gbk.size() != 1);
}

// A training font that teaches the character, chosen at random; null when none does.
GlyphRenderer* RandomFontTeaching(const std::vector<FontFace>& fonts, Renderers& renderers,
                                  const CharacterClass& c, std::mt19937& random) {
    std::vector<int> having;
    for (int f = 0; f < static_cast<int>(fonts.size()); ++f) {
        if (Teaches(fonts[f], *renderers[f], c))
            having.push_back(f);
    }
    return having.empty() ? nullptr : renderers[having[random() % having.size()]].get();
}

int TrainingSize(std::mt19937& random) {
    return kPixelSizes[random() % std::size(kPixelSizes)];
}

// Shapes that are no character, photographed from the training fonts for the transform's guard
// axes, one matrix of features per kind: random strokes and two characters side by side once per
// class, and each hanzi turned once (the turn cycling over the classes). Seeded apart from the
// calibration's shapes.
std::vector<cv::Mat> StraySamples(const std::vector<CharacterClass>& classes,
                                  const std::vector<FontFace>& fonts,
                                  std::vector<Renderers>& renderers, int threads) {
    const Distortion kTurns[] = {Distortion::QuarterTurn, Distortion::HalfTurn,
                                 Distortion::ThreeQuarterTurn};
    enum Kind { kScribble, kPair, kTurn, kKinds };
    const int classCount = static_cast<int>(classes.size());
    std::vector<std::array<cv::Mat, kKinds>> perClass(classCount);
    Parallel(classCount, threads, [&](int t, int c) {
        std::mt19937 random = Seeded(c, 0, 0, 3);
        GlyphRenderer* const font = RandomFontTeaching(fonts, renderers[t], classes[c], random);
        if (!font)
            return;
        GlyphRenderer& renderer = *font;
        const cv::Mat other = renderer.Render(classes[(c + 11) % classCount].code, 40).coverage;
        const auto add = [&](Kind kind, Distortion distortion, const cv::Mat* second) {
            const cv::Mat image =
                PhotographedSample(renderer, classes[c].code, TrainingSize(random), random,
                                   Typeface::HalfVaried, second, distortion);
            const std::vector<float> features =
                image.empty() ? std::vector<float>() : Features(image);
            if (features.size() == kFeatureCount)
                perClass[c][kind] = cv::Mat(features, true).t();
        };
        add(kScribble, Distortion::Scribble, nullptr);
        if (!other.empty())
            add(kPair, Distortion::Pair, &other);
        if (IsHanzi(classes[c].gbk))
            add(kTurn, kTurns[c % std::size(kTurns)], nullptr);
    });
    std::vector<cv::Mat> kinds(kKinds);
    for (const std::array<cv::Mat, kKinds>& shapes : perClass) {
        for (int k = 0; k < kKinds; ++k) {
            if (!shapes[k].empty())
                kinds[k].push_back(shapes[k]);
        }
    }
    return kinds;
}

int Usage() {
    std::cerr << "usage: lumigrab-ocr-trainer OUTPUT [--chars TEXT] [--variants N] [--threads N]"
                 " [--dims K] [--guard-dims G] [--eigenvectors k] [--lda-shrink S]"
                 " [--class-shrink S] [--genuine-kept Q]\n"
                 "       lumigrab-ocr-trainer --judge TEMPLATE --font FILE[:FACE]... [--step N]"
                 " [--chars TEXT] [--threads N]\n";
    return 2;
}

// "path" or "path:face" (the face within a font collection).
FontFace ParseFace(const std::string& text) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon + 1 == text.size() ||
        text.find_first_not_of("0123456789", colon + 1) != std::string::npos)
        return {text, 0};
    return {text.substr(0, colon), std::atoi(text.c_str() + colon + 1)};
}

// All classes, or those of --chars.
std::vector<CharacterClass> SelectedClasses(const Options& options) {
    std::vector<CharacterClass> classes = AllClasses();
    if (!options.chars.empty()) {
        std::erase_if(classes, [&](const CharacterClass& c) {
            return options.chars.find(c.code) == std::u32string::npos;
        });
    }
    return classes;
}

int Judge(const Options& options) {
    if (!JudgeTemplate(options.judge, options.judgeFonts, SelectedClasses(options),
                       options.judgeStep, std::max(1, options.threads))) {
        std::cerr << "lumigrab-ocr-trainer: cannot load the template " << options.judge << "\n";
        return 1;
    }
    return 0;
}

int Run(const Options& options) {
    const auto start = std::chrono::steady_clock::now();
    auto seconds = [&start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    cv::setNumThreads(1);
    const std::vector<CharacterClass> classes = SelectedClasses(options);
    const std::vector<FontFace> fonts = TrainingFonts();
    if (classes.empty() || fonts.empty()) {
        std::cerr << "lumigrab-ocr-trainer: no classes or no training fonts\n";
        return 1;
    }
    const int threads = std::max(1, options.threads);
    std::vector<Renderers> renderers = OpenFonts(fonts, threads);
    const int classCount = static_cast<int>(classes.size());
    TrainingSettings settings = options.settings;
    settings.threads = threads;

    // Training samples, each class's rows allocated once (growing them would hold up to twice
    // the memory).
    std::vector<ClassSamples> samples(classCount);
    Parallel(classCount, threads, [&](int t, int c) {
        int having = 0;
        for (int f = 0; f < static_cast<int>(fonts.size()); ++f)
            having += Teaches(fonts[f], *renderers[t][f], classes[c]) ? 1 : 0;
        cv::Mat rows(having * options.variants, static_cast<int>(kFeatureCount), CV_32F);
        int filled = 0;
        for (int f = 0; f < static_cast<int>(fonts.size()); ++f) {
            GlyphRenderer& renderer = *renderers[t][f];
            if (!Teaches(fonts[f], renderer, classes[c]))
                continue;
            for (int v = 0; v < options.variants; ++v) {
                std::mt19937 random = Seeded(c, f, v, 1);
                const cv::Mat character = PhotographedSample(
                    renderer, classes[c].code, TrainingSize(random), random, Typeface::HalfVaried);
                const std::vector<float> features =
                    character.empty() ? std::vector<float>() : Features(character);
                if (features.size() != kFeatureCount)
                    continue;
                std::copy(features.begin(), features.end(), rows.ptr<float>(filled++));
            }
        }
        samples[c] = filled == rows.rows ? rows : rows.rowRange(0, filled).clone();
    });
    const std::vector<cv::Mat> strays = settings.guardDims > 0
                                            ? StraySamples(classes, fonts, renderers, threads)
                                            : std::vector<cv::Mat>();
    std::size_t total = 0;
    for (const ClassSamples& s : samples)
        total += s.rows;
    std::fprintf(stderr, "samples: %zu of %d classes in %zu fonts (%.1f s)\n", total, classCount,
                 fonts.size(), seconds());

    settings.dims = std::min(settings.dims, std::max(2, classCount - 1));
    settings.eigenvectors = std::min(settings.eigenvectors, settings.dims - 1);
    const cv::Mat transform = LearnTransform(samples, strays, settings);
    std::vector<std::string> codes;
    for (const CharacterClass& c : classes)
        codes.push_back(c.gbk);
    std::vector<ClassModel> models = LearnModels(samples, codes, transform, settings);
    samples.clear();
    std::fprintf(stderr, "models: K = %d, k = %d (%.1f s)\n", transform.rows, settings.eigenvectors,
                 seconds());

    const std::string raw = options.output + ".raw";
    if (!WriteTemplate(raw, transform, models)) {
        std::cerr << "lumigrab-ocr-trainer: cannot write " << raw << "\n";
        return 1;
    }

    // Calibration on fresh photographs: genuine characters, and shapes that are none.
    std::vector<ocr::COCRMQDF> classifiers(threads);
    for (ocr::COCRMQDF& classifier : classifiers) {
        if (!classifier.Load(raw)) {
            std::cerr << "lumigrab-ocr-trainer: the written template does not load\n";
            return 1;
        }
    }
    const int step = std::max(1, classCount / kCalibrationProbes);
    const int probes = (classCount + step - 1) / step;
    // Shapes that are no character: turned hanzi (a Latin letter turned is often another
    // one, u and n, 6 and 9), two characters side by side, random strokes. Reported but not
    // calibrated on: the left part of a character (many parts are characters of their own) and
    // symmetric hanzi, turned ones that read as themselves (口, 田, 十): those are legitimate
    // drawings of their class.
    const Distortion kTurns[] = {Distortion::QuarterTurn, Distortion::HalfTurn,
                                 Distortion::ThreeQuarterTurn};
    enum Kind { kGenuine, kTurned, kPair, kScribble, kPart, kSymmetric, kKinds };
    const char* const kKindNames[] = {"genuine",   "turned", "paired",
                                      "scribbled", "parts",  "symmetric"};
    std::vector<std::array<std::vector<double>, kKinds>> scores(threads);
    std::vector<int> correct(threads, 0);
    Parallel(probes, threads, [&](int t, int p) {
        const int c = p * step;
        std::mt19937 random = Seeded(c, 0, 0, 2);
        GlyphRenderer* const font = RandomFontTeaching(fonts, renderers[t], classes[c], random);
        if (!font)
            return;
        GlyphRenderer& renderer = *font;
        const auto score = [&](Typeface typeface, Distortion distortion, const cv::Mat* other) {
            return BestMatches(classifiers[t],
                               PhotographedSample(renderer, classes[c].code, TrainingSize(random),
                                                  random, typeface, other, distortion),
                               1);
        };
        // The genuine characters stand for fonts the template never saw: each is drawn as
        // another typeface might draw it.
        const std::vector<Match> genuine = score(Typeface::Varied, Distortion::None, nullptr);
        if (genuine.empty())
            return;
        scores[t][kGenuine].push_back(genuine.front().distance);
        correct[t] += genuine.front().gbk == classes[c].gbk ? 1 : 0;
        if (IsHanzi(classes[c].gbk)) {
            for (const Distortion turn : kTurns) {
                const std::vector<Match> turned = score(Typeface::HalfVaried, turn, nullptr);
                if (turned.empty())
                    continue;
                const bool symmetric = turned.front().gbk == classes[c].gbk;
                scores[t][symmetric ? kSymmetric : kTurned].push_back(turned.front().distance);
            }
        }
        const cv::Mat other = renderer.Render(classes[(c + 7) % classCount].code, 40).coverage;
        const std::pair<Kind, Distortion> kOthers[] = {{kPair, Distortion::Pair},
                                                       {kScribble, Distortion::Scribble},
                                                       {kPart, Distortion::LeftPart}};
        for (const auto& [kind, distortion] : kOthers) {
            if (other.empty() && distortion == Distortion::Pair)
                continue;
            const std::vector<Match> match = score(Typeface::HalfVaried, distortion, &other);
            if (!match.empty())
                scores[t][kind].push_back(match.front().distance);
        }
    });
    std::array<std::vector<double>, kKinds> all;
    for (const auto& perThread : scores) {
        for (int k = 0; k < kKinds; ++k)
            all[k].insert(all[k].end(), perThread[k].begin(), perThread[k].end());
    }
    std::vector<double> impostors;
    for (const Kind kind : {kTurned, kPair, kScribble})
        impostors.insert(impostors.end(), all[kind].begin(), all[kind].end());
    // The trade-off: at each share of genuine characters kept below the reject distance, the
    // share of each kind of shape that is no character beyond it.
    // Symmetric hanzi counted as turned ones too, for the figures with them.
    std::vector<double> turnedAll = all[kTurned];
    turnedAll.insert(turnedAll.end(), all[kSymmetric].begin(), all[kSymmetric].end());
    for (const double kept : {0.95, 0.96, 0.97, 0.98, 0.99}) {
        const double limit = Quantile(all[kGenuine], kept);
        std::fprintf(stderr, "trade-off: genuine %.0f %% below; above: all %.1f %%", 100 * kept,
                     Share(impostors, limit, true));
        for (int k = kTurned; k < kKinds; ++k)
            std::fprintf(stderr, ", %s %.1f %%", kKindNames[k], Share(all[k], limit, true));
        std::fprintf(stderr, ", turned with symmetric %.1f %%\n", Share(turnedAll, limit, true));
    }
    // A character the pipeline rejects is lost from the text, and characters of fonts the
    // template never saw score higher than those of its own fonts; so the reject distance
    // falls where only 1 % of the genuine characters of the training fonts lie beyond it.
    const double origin = Quantile(all[kGenuine], 0.01);
    const double boundary = Quantile(all[kGenuine], options.genuineKept);
    const double scale = kRejectDistance / std::max(1e-9, boundary - origin);
    for (ClassModel& model : models) {
        model.a /= scale;
        model.b = (model.b - origin) * scale;
    }
    for (std::vector<double>& list : all) {
        for (double& v : list)
            v = (v - origin) * scale;
    }
    for (double& v : impostors)
        v = (v - origin) * scale;
    int right = 0;
    for (const int c : correct)
        right += c;
    std::fprintf(
        stderr,
        "calibration: %zu genuine, top-1 %.1f %% (training fonts), %.1f %% below %.2f "
        "(median %.3f); above %.2f: %.1f %% of %zu shapes that are no character",
        all[kGenuine].size(), 100.0 * right / std::max<std::size_t>(1, all[kGenuine].size()),
        Share(all[kGenuine], kRejectDistance, false), kRejectDistance, Quantile(all[kGenuine], 0.5),
        kRejectDistance, Share(impostors, kRejectDistance, true), impostors.size());
    for (int k = kTurned; k < kKinds; ++k)
        std::fprintf(stderr, ", %s %.1f %% of %zu", kKindNames[k],
                     Share(all[k], kRejectDistance, true), all[k].size());
    std::fprintf(stderr, "\n");

    const std::string temporary = options.output + ".tmp";
    if (!WriteTemplate(temporary, transform, models)) {
        std::cerr << "lumigrab-ocr-trainer: cannot write " << temporary << "\n";
        return 1;
    }
    std::error_code error;
    std::filesystem::remove(raw, error);
    std::filesystem::rename(temporary, options.output, error);
    if (error) {
        std::cerr << "lumigrab-ocr-trainer: " << error.message() << "\n";
        return 1;
    }
    std::fprintf(stderr, "written %s (%.1f s)\n", options.output.c_str(), seconds());
    return 0;
}

}  // namespace
}  // namespace lumigrab::trainer

int main(int argc, char** argv) {
    using lumigrab::trainer::Utf8ToUtf32;
    lumigrab::trainer::Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool valued = i + 1 < argc;
        if (arg == "--chars" && valued)
            options.chars = Utf8ToUtf32(argv[++i]);
        else if (arg == "--variants" && valued)
            options.variants = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--threads" && valued)
            options.threads = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--dims" && valued)
            options.settings.dims = std::max(2, std::atoi(argv[++i]));
        else if (arg == "--eigenvectors" && valued)
            options.settings.eigenvectors = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--guard-dims" && valued)
            options.settings.guardDims = std::max(0, std::atoi(argv[++i]));
        else if (arg == "--genuine-kept" && valued)
            options.genuineKept = std::clamp(std::atof(argv[++i]), 0.5, 0.999);
        else if (arg == "--lda-shrink" && valued)
            options.settings.ldaShrink = std::max(0.0, std::atof(argv[++i]));
        else if (arg == "--class-shrink" && valued)
            options.settings.classShrink = std::clamp(std::atof(argv[++i]), 0.0, 1.0);
        else if (arg == "--judge" && valued)
            options.judge = argv[++i];
        else if (arg == "--font" && valued)
            options.judgeFonts.push_back(lumigrab::trainer::ParseFace(argv[++i]));
        else if (arg == "--step" && valued)
            options.judgeStep = std::max(1, std::atoi(argv[++i]));
        else if (options.output.empty() && !arg.starts_with("--"))
            options.output = arg;
        else
            return lumigrab::trainer::Usage();
    }
    if (!options.judge.empty()) {
        if (!options.output.empty() || options.judgeFonts.empty())
            return lumigrab::trainer::Usage();
        return lumigrab::trainer::Judge(options);
    }
    if (options.output.empty())
        return lumigrab::trainer::Usage();
    return lumigrab::trainer::Run(options);
}
