/*
 * Measures how well a trained template reads glyphs photographed from each font, and prints a
 * table row per font and group (hanzi or other), then totals. JudgeTemplate loads one classifier
 * and one set of renderers per thread. For each font it runs Parallel over every step-th class,
 * photographing each at a size drawn from kJudgedSizes. Each probe records the best match and its
 * hits, plus best distances for turned, paired and scribbled shapes that should not read as a
 * character. Per-thread tallies are merged with FontTally::Add and printed by PrintTally.
 */
#include "Judge.h"

#include "Fonts.h"
#include "Matches.h"
#include "Parallel.h"
#include "Samples.h"
#include "Statistics.h"

#include <cstdio>
#include <map>
#include <string_view>

namespace lumigrab::trainer {

namespace {

// The distance a genuine read should stay under; PrintTally reports the share of each kind of
// shape on the far side of it.
constexpr double kRejectDistance = 0.32;
// Only this many of the most frequent confusions are printed per row.
constexpr int kShownConfusions = 12;
// Em sizes of the judged glyphs, from text on a page photographed whole (18) to a close-up.
constexpr int kJudgedSizes[] = {18, 22, 28, 34, 42, 52};

struct FontTally {
    // samples counts the probes that produced at least one match; first, firstFive and folded
    // count hits among them.
    int samples = 0, first = 0, firstFive = 0, folded = 0;
    std::vector<double> genuine;
    // Best distance of turned characters that do not read as themselves (those are
    // symmetric: 口, 田, o, x, ...), and of all turned characters.
    std::vector<double> turned, turnedAll;
    // Two characters side by side, and random strokes.
    std::vector<double> paired, scribbled;
    std::map<std::pair<std::string, std::string>, int> confusions;  // (truth, read) -> count

    // Merging appends the distance lists and sums the counts and the confusion entries.
    void Add(const FontTally& other) {
        samples += other.samples;
        first += other.first;
        firstFive += other.firstFive;
        folded += other.folded;
        genuine.insert(genuine.end(), other.genuine.begin(), other.genuine.end());
        for (const auto& [list, more] :
             {std::pair{&turned, &other.turned}, std::pair{&turnedAll, &other.turnedAll},
              std::pair{&paired, &other.paired}, std::pair{&scribbled, &other.scribbled}})
            list->insert(list->end(), more->begin(), more->end());
        for (const auto& [pair, count] : other.confusions)
            confusions[pair] += count;
    }
};

// The look-alikes that only a character's size and place in its line tell apart, which the
// pipeline decides from the line's geometry: a full-width form and its ASCII twin, and the
// letters whose capital is the small letter drawn larger.
std::string Folded(const std::string& gbk) {
    // Row 0xA3 holds the full-width forms; trails 0xA1..0xFE map to ASCII 0x21..0x7E by
    // subtracting 0x80. For example, 0xA3 0xC1 folds to 0x41, which is 'A'.
    if (gbk.size() == 2 && static_cast<unsigned char>(gbk[0]) == 0xA3 &&
        static_cast<unsigned char>(gbk[1]) >= 0xA1 && static_cast<unsigned char>(gbk[1]) < 0xFF)
        return std::string(1, static_cast<char>(gbk[1] - 0x80));
    // The listed capitals fold to their small letters, so reading c for C counts as folded.
    if (gbk.size() == 1 && std::string_view("COSUVWXZ").find(gbk[0]) != std::string_view::npos)
        return std::string(1, static_cast<char>(gbk[0] + ('a' - 'A')));
    return gbk;
}

// Converts GBK to UTF-8 for printing through FromGbk, passing single bytes through unchanged. A
// code below 0x800 gets the two-byte form and any other the three-byte form.
std::string Utf8(const std::string& gbk) {
    if (gbk.size() == 1)
        return gbk;
    const char32_t code = FromGbk(gbk);
    std::string out;
    if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    }
    out += static_cast<char>(0x80 | (code & 0x3F));
    return out;
}

void PrintTally(const std::string& name, const FontTally& tally) {
    // n is at least 1, so the percentages never divide by zero.
    const double n = std::max(1, tally.samples);
    std::printf(
        "%-28s %6d %6.1f %6.1f %6.1f %7.3f %7.3f %7.3f %7.1f %7.1f %7.1f %7.1f %7.1f\n",
        name.c_str(), tally.samples, 100.0 * tally.first / n, 100.0 * tally.folded / n,
        100.0 * tally.firstFive / n, Quantile(tally.genuine, 0.5), Quantile(tally.genuine, 0.9),
        Quantile(tally.genuine, 0.95), Share(tally.genuine, kRejectDistance, false),
        Share(tally.turned, kRejectDistance, true), Share(tally.turnedAll, kRejectDistance, true),
        Share(tally.paired, kRejectDistance, true), Share(tally.scribbled, kRejectDistance, true));
    // Counts are negated, so an ascending sort puts the most frequent confusions first, with ties
    // ordered by the (truth, read) pair.
    std::vector<std::pair<int, std::pair<std::string, std::string>>> worst;
    for (const auto& [pair, count] : tally.confusions)
        worst.push_back({-count, pair});
    std::sort(worst.begin(), worst.end());
    std::printf("  confusions:");
    for (std::size_t i = 0; i < worst.size() && i < kShownConfusions; ++i)
        std::printf(" %s>%s:%d", Utf8(worst[i].second.first).c_str(),
                    Utf8(worst[i].second.second).c_str(), -worst[i].first);
    std::printf("\n");
    // Where the reject distance would have to fall for a share of these genuine characters to
    // score below it, and the share of each kind of shape that is no character beyond it then.
    if (tally.turned.empty() && tally.paired.empty())
        return;
    // The line is skipped when neither turned nor paired distances were gathered.
    std::printf("  trade-off (genuine below: turned, all turned, paired, scribbled above):");
    for (const double kept : {0.95, 0.97, 0.99}) {
        // Each limit is that quantile of the genuine distances, such as the 0.95 quantile; the
        // shares of each non-character kind above it follow.
        const double limit = Quantile(tally.genuine, kept);
        std::printf(" %.0f %%: %.1f %.1f %.1f %.1f;", 100 * kept, Share(tally.turned, limit, true),
                    Share(tally.turnedAll, limit, true), Share(tally.paired, limit, true),
                    Share(tally.scribbled, limit, true));
    }
    std::printf("\n");
}

}  // namespace

bool JudgeTemplate(const std::string& templatePath, const std::vector<FontFace>& fonts,
                   const std::vector<CharacterClass>& classes, int step, int threads) {
    // One classifier per thread is loaded from the file; any failed load returns false before
    // anything is printed.
    std::vector<ocr::COCRMQDF> classifiers(threads);
    for (ocr::COCRMQDF& classifier : classifiers) {
        if (!classifier.Load(templatePath))
            return false;
    }
    std::vector<Renderers> renderers = OpenFonts(fonts, threads);
    const int classCount = static_cast<int>(classes.size());
    // This is ceiling division. For example, 10 classes with step 3 give probes at classes 0, 3, 6
    // and 9, which is 4 probes.
    const int probes = (classCount + step - 1) / step;
    const Distortion kTurns[] = {Distortion::QuarterTurn, Distortion::HalfTurn,
                                 Distortion::ThreeQuarterTurn};
    std::printf("%-28s %6s %6s %6s %6s %7s %7s %7s %7s %7s %7s %7s %7s\n", "font", "chars", "top-1",
                "folded", "top-5", "median", "90%", "95%", "<0.32", "turned", "all", "paired",
                "scribbl");
    std::printf("%-28s %6s %6s %6s %6s %7s %7s %7s %7s %7s %7s %7s %7s\n", "", "", "%", "%", "%",
                "dist", "dist", "dist", "%", ">0.32%", ">0.32%", ">0.32%", ">0.32%");
    const char* const kGroups[] = {"hanzi", "other"};
    std::vector<FontTally> everything(std::size(kGroups));
    for (int f = 0; f < static_cast<int>(fonts.size()); ++f) {
        // Tallies are kept per thread and group, so the parallel body writes only its own thread's
        // entries; they are merged once Parallel has run.
        std::vector<std::vector<FontTally>> tallies(threads,
                                                    std::vector<FontTally>(std::size(kGroups)));
        Parallel(probes, threads, [&](int t, int p) {
            const CharacterClass& truth = classes[p * step];
            GlyphRenderer& renderer = *renderers[t][f];
            // A class the font lacks is skipped and adds no sample.
            if (!renderer.HasGlyph(truth.code))
                return;
            // The generator is seeded from the class index and the font index; the same generator
            // then drives the size, the photograph and every distortion of this probe.
            std::mt19937 random = Seeded(p * step, f, 0, 4);
            const int size = kJudgedSizes[random() % std::size(kJudgedSizes)];
            const std::vector<Match> matches = BestMatches(
                classifiers[t],
                PhotographedSample(renderer, truth.code, size, random, Typeface::Own), 5);
            if (matches.empty())
                return;
            // Group 0 takes GB2312 hanzi and group 1 everything else.
            const bool hanzi = IsHanzi(truth.gbk);
            FontTally& tally = tallies[t][hanzi ? 0 : 1];
            ++tally.samples;
            tally.genuine.push_back(matches.front().distance);
            // A read that agrees only after folding counts as folded but not as top-1. Reads that
            // still differ after folding are recorded as confusions, so folded is never below
            // top-1.
            if (matches.front().gbk == truth.gbk)
                ++tally.first;
            if (Folded(matches.front().gbk) == Folded(truth.gbk))
                ++tally.folded;
            else
                ++tally.confusions[{truth.gbk, matches.front().gbk}];
            // firstFive gains one when the truth appears anywhere among the up to five matches.
            for (const Match& match : matches)
                tally.firstFive += match.gbk == truth.gbk ? 1 : 0;
            // Latin letters and punctuation turned are often other characters (u, n, 6, 9).
            for (const Distortion turn : kTurns) {
                if (!hanzi)
                    break;
                const std::vector<Match> turned =
                    BestMatches(classifiers[t],
                                PhotographedSample(renderer, truth.code, size, random,
                                                   Typeface::Own, nullptr, turn),
                                1);
                if (turned.empty())
                    continue;
                tally.turnedAll.push_back(turned.front().distance);
                // A turned glyph read as itself adds to turnedAll alone; a read as another
                // character adds to both lists.
                if (turned.front().gbk != truth.gbk)
                    tally.turned.push_back(turned.front().distance);
            }
            // The pairing partner is the class seven places on, wrapping at the end, rendered at
            // 40 pixels. A partner without ink leaves the coverage empty, and then only the
            // scribble is tried.
            const cv::Mat other =
                renderer.Render(classes[(p * step + 7) % classCount].code, 40).coverage;
            for (const auto& [list, distortion] :
                 {std::pair{&tally.paired, Distortion::Pair},
                  std::pair{&tally.scribbled, Distortion::Scribble}}) {
                if (other.empty() && distortion == Distortion::Pair)
                    continue;
                const std::vector<Match> match =
                    BestMatches(classifiers[t],
                                PhotographedSample(renderer, truth.code, size, random,
                                                   Typeface::Own, &other, distortion),
                                1);
                if (!match.empty())
                    list->push_back(match.front().distance);
            }
        });
        // Row names are the font's file name after the last slash, followed by the group.
        const std::string& path = fonts[f].path;
        for (std::size_t g = 0; g < std::size(kGroups); ++g) {
            FontTally font;
            for (const std::vector<FontTally>& perThread : tallies)
                font.Add(perThread[g]);
            if (font.samples > 0)
                PrintTally(path.substr(path.find_last_of('/') + 1) + " " + kGroups[g], font);
            everything[g].Add(font);
        }
    }
    // Totals are printed only when more than one font was judged; with a single font they would
    // repeat its rows.
    for (std::size_t g = 0; g < std::size(kGroups) && fonts.size() > 1; ++g) {
        if (everything[g].samples > 0)
            PrintTally(std::string("all ") + kGroups[g], everything[g]);
    }
    return true;
}

}  // namespace lumigrab::trainer
