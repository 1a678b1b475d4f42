// lumigrab-ocr-trainer: makes the OCR template "OCR_RLDA_LN_Gra.tpl" from fonts of Debian
// packages. Every class is rendered in every training font that has it, photographed several
// times (turn, blur, light, noise, JPEG), cut out and masked as the OCR pipeline does and
// turned into LN + GRA features; a regularized LDA transform and one MQDF model per class are
// learnt, and the discriminant is scaled so that genuine characters score below the pipeline's
// reject distance of 0.32 and non-characters and turned characters above it.
//
// Usage: lumigrab-ocr-trainer OUTPUT [--chars UTF8TEXT] [--variants N] [--threads N]
//        [--class-shrink S] [--eigenvectors K] [--report-font FILE]...
// --report-font judges the finished template on a font it never saw (repeatable).
// The result depends only on the fonts and the arguments (seeded generators).
#include "ClassSet.h"
#include "Fonts.h"
#include "Model.h"
#include "Samples.h"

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
constexpr int kPixelSizes[] = {18, 22, 28, 34, 42, 52};

struct Options {
    std::string output;
    std::u32string chars;  // empty: all classes
    int variants = 4;
    int threads = 2;
    TrainingSettings settings;
    // Fonts only judged, after the template is made: never trained or calibrated on.
    std::vector<FontFace> reportFonts;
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

std::mt19937 Seeded(int a, int b, int c, int purpose) {
    std::seed_seq seed{a, b, c, purpose};
    return std::mt19937(seed);
}

template <typename Work>
void Parallel(int count, int threads, Work work) {
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([=, &work] {
            for (int i = t; i < count; i += threads)
                work(t, i);
        });
    }
    for (std::thread& thread : pool)
        thread.join();
}

// One renderer per font for each thread.
using Renderers = std::vector<std::unique_ptr<GlyphRenderer>>;

std::vector<Renderers> OpenFonts(const std::vector<FontFace>& fonts, int threads) {
    std::vector<Renderers> perThread(threads);
    for (Renderers& renderers : perThread) {
        for (const FontFace& face : fonts)
            renderers.push_back(std::make_unique<GlyphRenderer>(face));
    }
    return perThread;
}

// A photographed sample of class `code` in font `font`; empty when the font lacks it.
cv::Mat Sample(GlyphRenderer& renderer, char32_t code, std::mt19937& random,
               const cv::Mat* other = nullptr, Distortion distortion = Distortion::None) {
    const int size = kPixelSizes[random() % std::size(kPixelSizes)];
    const cv::Mat rendered = renderer.Render(code, size).coverage;
    if (rendered.empty())
        return {};
    // Half of the samples keep the font's own drawing.
    const cv::Mat coverage = random() % 2 == 0 ? rendered : TypefaceVariant(rendered, random);
    const cv::Mat shape =
        Distorted(coverage, other != nullptr ? *other : coverage, distortion, random);
    return CharacterSample(shape, PhotoLook::Random(random), random);
}

double Quantile(std::vector<double> values, double q) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(q * values.size()))];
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

double BestDistance(ocr::COCRMQDF& classifier, const cv::Mat& character, std::string* code) {
    if (character.empty())
        return -1;
    const cv::Mat contiguous = character.clone();
    char codes[3] = {};
    double distance = 0;
    if (!classifier.RecognizeChar(contiguous.data, contiguous.cols, contiguous.rows, codes, 1,
                                  &distance))
        return -1;
    if (code != nullptr)
        *code = std::string(codes, codes[1] == 0 ? 1 : 2);
    return distance;
}

double Share(const std::vector<double>& values, double limit, bool above) {
    if (values.empty())
        return 0;
    const auto count = std::count_if(values.begin(), values.end(),
                                     [&](double v) { return above ? v > limit : v < limit; });
    return 100.0 * count / values.size();
}

// Top-1 accuracy and the share below the reject distance on fonts the template never saw.
void ReportFonts(const std::vector<FontFace>& fonts, const std::vector<CharacterClass>& classes,
                 int step, int threads, std::vector<ocr::COCRMQDF>& classifiers, double origin,
                 double scale) {
    std::vector<Renderers> renderers = OpenFonts(fonts, threads);
    const int classCount = static_cast<int>(classes.size());
    const int probes = (classCount + step - 1) / step;
    std::vector<int> right(threads, 0), tried(threads, 0), below(threads, 0);
    Parallel(probes, threads, [&](int t, int p) {
        const int c = p * step;
        for (int f = 0; f < static_cast<int>(fonts.size()); ++f) {
            GlyphRenderer& renderer = *renderers[t][f];
            if (!renderer.HasGlyph(classes[c].code))
                continue;
            std::mt19937 random = Seeded(c, f, 0, 3);
            std::string code;
            const double d =
                BestDistance(classifiers[t], Sample(renderer, classes[c].code, random), &code);
            if (d < 0)
                continue;
            ++tried[t];
            right[t] += code == classes[c].gbk ? 1 : 0;
            below[t] += (d - origin) * scale < kRejectDistance ? 1 : 0;
        }
    });
    int r = 0, n = 0, b = 0;
    for (int t = 0; t < threads; ++t) {
        r += right[t];
        n += tried[t];
        b += below[t];
    }
    std::fprintf(stderr, "report fonts: %d samples, top-1 %.1f %%, below %.2f: %.1f %%\n", n,
                 n ? 100.0 * r / n : 0.0, kRejectDistance, n ? 100.0 * b / n : 0.0);
}

int Run(const Options& options) {
    const auto start = std::chrono::steady_clock::now();
    auto seconds = [&start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    cv::setNumThreads(1);
    std::vector<CharacterClass> classes = AllClasses();
    if (!options.chars.empty()) {
        std::erase_if(classes, [&](const CharacterClass& c) {
            return options.chars.find(c.code) == std::u32string::npos;
        });
    }
    const std::vector<FontFace> fonts = TrainingFonts();
    if (classes.empty() || fonts.empty()) {
        std::cerr << "lumigrab-ocr-trainer: no classes or no training fonts\n";
        return 1;
    }
    const int threads = std::max(1, options.threads);
    std::vector<Renderers> renderers = OpenFonts(fonts, threads);
    const int classCount = static_cast<int>(classes.size());

    // Training samples.
    std::vector<ClassSamples> samples(classCount);
    Parallel(classCount, threads, [&](int t, int c) {
        for (int f = 0; f < static_cast<int>(fonts.size()); ++f) {
            GlyphRenderer& renderer = *renderers[t][f];
            if (!renderer.HasGlyph(classes[c].code))
                continue;
            for (int v = 0; v < options.variants; ++v) {
                std::mt19937 random = Seeded(c, f, v, 1);
                const cv::Mat character = Sample(renderer, classes[c].code, random);
                if (character.empty())
                    continue;
                const std::vector<float> features = Features(character);
                samples[c].push_back(cv::Mat(features).t());
            }
        }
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
        const double d =
            BestDistance(classifiers[t], Sample(renderer, classes[c].code, random), &code);
        if (d < 0)
            return;
        genuine[t].push_back(d);
        ++tried[t];
        correct[t] += code == classes[c].gbk ? 1 : 0;
        const cv::Mat other = renderer.Render(classes[(c + 7) % classCount].code, 40).coverage;
        for (const Distortion distortion : kImpostors) {
            if (other.empty() && distortion == Distortion::Pair)
                continue;
            const double e = BestDistance(
                classifiers[t], Sample(renderer, classes[c].code, random, &other, distortion),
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

    if (!options.reportFonts.empty())
        ReportFonts(options.reportFonts, classes, step, threads, classifiers, origin, scale);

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
    lumigrab::trainer::Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--chars" && i + 1 < argc)
            options.chars = lumigrab::trainer::Utf8ToUtf32(argv[++i]);
        else if (arg == "--variants" && i + 1 < argc)
            options.variants = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--threads" && i + 1 < argc)
            options.threads = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--class-shrink" && i + 1 < argc)
            options.settings.classShrink = std::atof(argv[++i]);
        else if (arg == "--eigenvectors" && i + 1 < argc)
            options.settings.eigenvectors = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--report-font" && i + 1 < argc)
            options.reportFonts.push_back({argv[++i], 0});
        else if (options.output.empty() && !arg.starts_with("--"))
            options.output = arg;
        else {
            std::cerr << "usage: lumigrab-ocr-trainer OUTPUT [--chars TEXT] [--variants N] "
                         "[--threads N]\n";
            return 2;
        }
    }
    if (options.output.empty()) {
        std::cerr << "usage: lumigrab-ocr-trainer OUTPUT [--chars TEXT] [--variants N] "
                     "[--threads N]\n";
        return 2;
    }
    return lumigrab::trainer::Run(options);
}
