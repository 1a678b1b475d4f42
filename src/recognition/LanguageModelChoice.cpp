#include "recognition/LanguageModelChoice.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace lumigrab::ocr {

namespace {

// The lattice decoder's scale of candidate scores.
constexpr double kScoreScale = 10.0;

// What a piece is to the model besides a hanzi token (0 and up).
constexpr int kMark = -1;     // no hanzi (Latin, digit, mark): the run of hanzi ends
constexpr int kUnknown = -2;  // a rejected item left blank: some character not read

struct Option {
    const std::string* text;
    double score;  // in lattice units
    int token;
};

// The choices for one item: its first class, and when that is a hanzi, the further hanzi
// classes within the margin.
std::vector<Option> Options(const LatticeItem& item, const LanguageModelWeighing& weighing) {
    const LatticeCandidate& first = item.candidates.front();
    const int firstToken = CharacterBigrams::Token(first.text);
    std::vector<Option> options = {{&first.text, kScoreScale * first.score,
                                    firstToken >= 0     ? firstToken
                                    : first.text == " " ? kUnknown
                                                        : kMark}};
    if (firstToken < 0)
        return options;
    for (std::size_t k = 1; k < item.candidates.size(); ++k) {
        const LatticeCandidate& candidate = item.candidates[k];
        const int token = CharacterBigrams::Token(candidate.text);
        if (token >= 0 && (first.score - candidate.score) * kScoreScale <= weighing.margin)
            options.push_back({&candidate.text, kScoreScale * candidate.score, token});
    }
    return options;
}

// The weighted log-probability of `token` after `previous`.
double Transition(const CharacterBigrams& model, const LanguageModelWeighing& weighing,
                  int previous, int token) {
    constexpr int kBoundary = CharacterBigrams::kBoundary;
    if (token == kUnknown)
        return weighing.weight * weighing.unknownLogProbability;
    if (token == kMark)
        return previous >= 0 ? weighing.weight * model.LogProbability(previous, kBoundary) : 0.0;
    return weighing.weight * (previous >= 0 ? model.FollowingLogProbability(previous, token)
                                            : model.LogProbability(kBoundary, token));
}

// The best reading of one segmentation; none when a piece has no item.
std::optional<LatticePath> BestReading(const LatticePath& path,
                                       const std::vector<LatticeItem>& items,
                                       const CharacterBigrams& model,
                                       const LanguageModelWeighing& weighing) {
    const std::size_t n = path.pieces.size();
    std::vector<std::vector<Option>> options;
    for (const cv::Rect& rect : path.rects) {
        const auto item = std::find_if(items.begin(), items.end(), [&rect](const LatticeItem& i) {
            return i.rect == rect && !i.candidates.empty();
        });
        if (item == items.end())
            return std::nullopt;
        options.push_back(Options(*item, weighing));
    }
    // value[k][o]: best total of the pieces up to k with option o at k; from[k][o] the option
    // at k - 1 it came from. The line's start is a boundary.
    constexpr double kNone = std::numeric_limits<double>::lowest();
    std::vector<std::vector<double>> value(n);
    std::vector<std::vector<int>> from(n);
    for (std::size_t k = 0; k < n; ++k) {
        value[k].assign(options[k].size(), kNone);
        from[k].assign(options[k].size(), -1);
        for (std::size_t o = 0; o < options[k].size(); ++o) {
            const Option& option = options[k][o];
            if (k == 0) {
                value[k][o] = option.score + Transition(model, weighing, kMark, option.token);
                continue;
            }
            for (std::size_t p = 0; p < options[k - 1].size(); ++p) {
                const double total =
                    value[k - 1][p] + option.score +
                    Transition(model, weighing, options[k - 1][p].token, option.token);
                if (total > value[k][o]) {
                    value[k][o] = total;
                    from[k][o] = static_cast<int>(p);
                }
            }
        }
    }
    LatticePath reading;
    if (n == 0)
        return reading;
    int o = static_cast<int>(std::max_element(value[n - 1].begin(), value[n - 1].end()) -
                             value[n - 1].begin());
    reading.score = value[n - 1][o] / static_cast<double>(n);
    reading.pieces.resize(n);
    for (std::size_t k = n; k-- > 0;) {
        reading.pieces[k] = *options[k][o].text;
        o = from[k][o];
    }
    reading.rects = path.rects;
    for (const std::string& piece : reading.pieces)
        reading.text += piece;
    return reading;
}

}  // namespace

LatticePath ChooseReading(const std::vector<LatticePath>& paths,
                          const std::vector<LatticeItem>& items, const CharacterBigrams& model,
                          const LanguageModelWeighing& weighing) {
    std::optional<LatticePath> best;
    for (const LatticePath& path : paths) {
        std::optional<LatticePath> reading = BestReading(path, items, model, weighing);
        if (reading && (!best || reading->score > best->score))
            best = std::move(reading);
    }
    if (best)
        return *best;
    return paths.empty() ? LatticePath{} : paths.front();
}

std::vector<LatticeItem> FirstCandidates(const std::vector<LatticeItem>& items, std::size_t kept) {
    std::vector<LatticeItem> firsts = items;
    for (LatticeItem& item : firsts) {
        if (item.candidates.size() > kept)
            item.candidates.resize(kept);
    }
    return firsts;
}

}  // namespace lumigrab::ocr
