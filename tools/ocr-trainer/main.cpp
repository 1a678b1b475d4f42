// lumigrab-ocr-trainer: makes the OCR template "OCR_RLDA_LN_Gra.tpl" from fonts of Debian
// packages. Every class is rendered in every training font that has it, photographed several
// times (turn, blur, light, noise, JPEG), cut out and masked as the OCR pipeline does and
// turned into LN + GRA features; a regularized LDA transform and one MQDF model per class are
// learnt, and the discriminant is scaled so that genuine characters score below the pipeline's
// reject distance of 0.32 and non-characters and turned characters above it.
//
// Usage: lumigrab-ocr-trainer OUTPUT [--chars UTF8TEXT] [--variants N] [--threads N]
//        [--dims K] [--eigenvectors k] [--lda-shrink S] [--class-shrink S]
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

struct Options {
    std::string output;
    std::u32string chars;  // empty: all classes
    int variants = 4;
    int threads = 2;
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

// The distance at which the share of genuine characters above it equals the share of
// non-characters below it (where both groups are told apart equally well), but never below
// the genuine characters' 97th percentile: a rejected character is lost from the text.
double BalancedBoundary(std::vector<double> genuine, std::vector<double> impostor) {
    if (genuine.empty() || impostor.empty())
        return Quantile(genuine, 0.95);
    std::sort(genuine.begin(), genuine.end());
    std::sort(impostor.begin(), impostor.end());
    double low = genuine.front(), high = std::max(genuine.back(), impostor.back());
    for (int step = 0; step < 60; ++step) {
        const double middle = (low + high) / 2;
        const double missed =
            1.0 - static_cast<double>(std::lower_bound(genuine.begin(), genuine.end(), middle) -
                                      genuine.begin()) /
                      genuine.size();
        const double passed =
            static_cast<double>(std::lower_bound(impostor.begin(), impostor.end(), middle) -
                                impostor.begin()) /
            impostor.size();
        (missed > passed ? low : high) = middle;
    }
    return std::max((low + high) / 2, Quantile(genuine, 0.97));
}

int TrainingSize(std::mt19937& random) {
    return kPixelSizes[random() % std::size(kPixelSizes)];
}

double BestDistance(ocr::COCRMQDF& classifier, const cv::Mat& character, std::string* code) {
    const std::vector<Match> matches = BestMatches(classifier, character, 1);
    if (matches.empty())
        return -1;
    if (code != nullptr)
        *code = matches.front().gbk;
    return matches.front().distance;
}

int Usage() {
    std::cerr << "usage: lumigrab-ocr-trainer OUTPUT [--chars TEXT] [--variants N] [--threads N]"
                 " [--dims K] [--eigenvectors k] [--lda-shrink S] [--class-shrink S]\n"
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

    // Training samples, each class's rows allocated once (growing them would hold up to twice
    // the memory).
    std::vector<ClassSamples> samples(classCount);
    Parallel(classCount, threads, [&](int t, int c) {
        int having = 0;
        for (const auto& renderer : renderers[t])
            having += renderer->HasGlyph(classes[c].code) ? 1 : 0;
        cv::Mat rows(having * options.variants, static_cast<int>(kFeatureCount), CV_32F);
        int filled = 0;
        for (int f = 0; f < static_cast<int>(fonts.size()); ++f) {
            GlyphRenderer& renderer = *renderers[t][f];
            if (!renderer.HasGlyph(classes[c].code))
                continue;
            for (int v = 0; v < options.variants; ++v) {
                std::mt19937 random = Seeded(c, f, v, 1);
                const cv::Mat character = PhotographedSample(renderer, classes[c].code,
                                                             TrainingSize(random), random, true);
                const std::vector<float> features =
                    character.empty() ? std::vector<float>() : Features(character);
                if (features.size() != kFeatureCount)
                    continue;
                std::copy(features.begin(), features.end(), rows.ptr<float>(filled++));
            }
        }
        samples[c] = filled == rows.rows ? rows : rows.rowRange(0, filled).clone();
    });
    std::size_t total = 0;
    for (const ClassSamples& s : samples)
        total += s.rows;
    std::fprintf(stderr, "samples: %zu of %d classes in %zu fonts (%.1f s)\n", total, classCount,
                 fonts.size(), seconds());

    TrainingSettings settings = options.settings;
    settings.threads = threads;
    settings.dims = std::min(settings.dims, std::max(2, classCount - 1));
    settings.eigenvectors = std::min(settings.eigenvectors, settings.dims - 1);
    const cv::Mat transform = LearnTransform(samples, settings);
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
    const int step = std::max(1, classCount / 1200);
    const int probes = (classCount + step - 1) / step;
    const Distortion kImpostors[] = {Distortion::QuarterTurn,      Distortion::HalfTurn,
                                     Distortion::ThreeQuarterTurn, Distortion::Pair,
                                     Distortion::Scribble,         Distortion::LeftPart};
    std::vector<std::vector<double>> genuine(threads), impostor(threads), parts(threads);
    std::vector<int> correct(threads, 0), tried(threads, 0);
    Parallel(probes, threads, [&](int t, int p) {
        const int c = p * step;
        std::mt19937 random = Seeded(c, 0, 0, 2);
        // A training font that has the character, chosen at random.
        std::vector<int> having;
        for (int f = 0; f < static_cast<int>(fonts.size()); ++f) {
            if (renderers[t][f]->HasGlyph(classes[c].code))
                having.push_back(f);
        }
        if (having.empty())
            return;
        GlyphRenderer& renderer = *renderers[t][having[random() % having.size()]];
        std::string code;
        const double d = BestDistance(
            classifiers[t],
            PhotographedSample(renderer, classes[c].code, TrainingSize(random), random, true),
            &code);
        if (d < 0)
            return;
        genuine[t].push_back(d);
        ++tried[t];
        correct[t] += code == classes[c].gbk ? 1 : 0;
        const cv::Mat other = renderer.Render(classes[(c + 7) % classCount].code, 40).coverage;
        for (const Distortion distortion : kImpostors) {
            if (other.empty() && distortion == Distortion::Pair)
                continue;
            const double e =
                BestDistance(classifiers[t],
                             PhotographedSample(renderer, classes[c].code, TrainingSize(random),
                                                random, true, &other, distortion),
                             nullptr);
            if (e < 0)
                continue;
            (distortion == Distortion::LeftPart ? parts : impostor)[t].push_back(e);
        }
    });
    auto joined = [](const std::vector<std::vector<double>>& lists) {
        std::vector<double> all;
        for (const auto& list : lists)
            all.insert(all.end(), list.begin(), list.end());
        return all;
    };
    const std::vector<double> genuineAll = joined(genuine);
    const std::vector<double> impostorAll = joined(impostor);
    const std::vector<double> partsAll = joined(parts);
    const double origin = Quantile(genuineAll, 0.01);
    const double boundary = BalancedBoundary(genuineAll, impostorAll);
    const double scale = kRejectDistance / std::max(1e-9, boundary - origin);
    for (ClassModel& model : models) {
        model.a /= scale;
        model.b = (model.b - origin) * scale;
    }
    std::vector<double> g = genuineAll, i = impostorAll, l = partsAll;
    for (auto* list : {&g, &i, &l}) {
        for (double& v : *list)
            v = (v - origin) * scale;
    }
    int right = 0, all = 0;
    for (int t = 0; t < threads; ++t) {
        right += correct[t];
        all += tried[t];
    }
    std::fprintf(stderr,
                 "calibration: %d genuine, top-1 %.1f %% (training fonts); below %.2f: %.1f %% "
                 "of genuine; above: %.1f %% of %zu turned/paired/scribbled, %.1f %% of %zu "
                 "character parts; median genuine %.3f\n",
                 all, all ? 100.0 * right / all : 0.0, kRejectDistance,
                 Share(g, kRejectDistance, false), Share(i, kRejectDistance, true), i.size(),
                 Share(l, kRejectDistance, true), l.size(), Quantile(g, 0.5));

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
