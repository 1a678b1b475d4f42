/*
 * Loads a file of several templates and recognizes characters by their nearest prototypes.
 * LoadRecords starts a template at each kind tag followed by three names, and attaches any later
 * transform and two-character prototype records to the latest template. RecognizeChar asks Nearest
 * for each template's n best matches and merges them into at most n codes, keeping each code's
 * smallest distance, then writes them nearest first.
 */
#include "recognition/MultiTemplateClassifier.h"

#include "recognition/FileOperator.h"
#include "recognition/OcrNames.h"
#include "recognition/TemplateTags.h"

#include <algorithm>

namespace lumigrab::ocr {

bool COCRMultiTpl::Load(const std::string& path) {
    return LoadOrRelease(*this, [&] { return LoadRecords(path); });
}

bool COCRMultiTpl::LoadRecords(const std::string& path) {
    CCmmFileOperatorImp file;
    // A non-zero result from Open means failure.
    if (file.Open(path, false) != 0)
        return false;
    auto text = [&file]() -> std::optional<std::string> {
        const std::optional<TplMatrix> record = file.ReadMatrix();
        if (!record || !record->IsText() || record->Count() > kMaxTagLength)
            return std::nullopt;
        return record->Text();
    };

    while (std::optional<TplMatrix> record = file.ReadMatrix()) {
        // A record that is no text in tag position ends the template list.
        if (!record->IsText())
            break;
        const std::string tag = record->Text();
        // A three-character kind tag starts a new template, which then needs its three names.
        if (tag.size() == 3 && IsMultiTemplateKind(tag)) {
            const std::optional<std::string> normalizer = text();
            const std::optional<std::string> extractor = text();
            const std::optional<std::string> distance = text();
            if (!normalizer || !extractor || !distance)
                return false;
            Template& added = templates_.emplace_back();
            added.path.normalizer = CreateNormalizer(*normalizer);
            added.path.extractor = CreateFeatureExtractor(*extractor);
            added.path.distance = CreateDistanceMeasurer(*distance);
            added.path.unitLength = EqualsNoCase(*distance, "Cos");
        } else if (tag.size() == 3 && EqualsNoCase(tag, "TRS")) {
            std::optional<TplMatrix> transform = file.ReadMatrix();
            // A transform or prototype before any template fails the load.
            if (!transform || templates_.empty())
                return false;
            templates_.back().path.transform = transform->ToFloat64();
        } else if (tag.size() == 2) {
            std::optional<TplMatrix> prototype = file.ReadMatrix();
            if (!prototype || templates_.empty())
                return false;
            TplMatrix vector = prototype->ToFloat64();
            // Prototypes are stored as columns, the same shape Nearest gives the input vector.
            vector.Reshape(static_cast<int>(vector.Count()), 1);
            templates_.back().prototypes.push_back(std::move(vector));
            templates_.back().codes.push_back(ClassCode(tag));
        }
    }
    return !file.Malformed();
}

void COCRMultiTpl::Release() {
    templates_.clear();
}

std::vector<COCRMultiTpl::Match> COCRMultiTpl::Nearest(const Template& tpl,
                                                       const std::uint8_t* pixels, int width,
                                                       int height, int n) {
    std::vector<Match> nearest;
    if (tpl.prototypes.empty())
        return nearest;
    std::optional<TplMatrix> x = tpl.path.Vector(pixels, width, height);
    if (!x)
        return nearest;
    x->Reshape(static_cast<int>(x->Count()), 1);
    std::vector<std::pair<double, std::size_t>> all;
    for (std::size_t i = 0; i < tpl.prototypes.size(); ++i) {
        double distance = 0.0;
        // A prototype whose distance computation returns non-zero is left out.
        if (tpl.path.distance->Compute(tpl.prototypes[i], *x, distance) == 0)
            all.emplace_back(distance, i);
    }
    const std::size_t kept = std::min<std::size_t>(n, all.size());
    // Pairs compare by distance and then index, so on equal distances earlier prototypes come
    // first.
    std::partial_sort(all.begin(), all.begin() + kept, all.end());
    for (std::size_t i = 0; i < kept; ++i)
        nearest.push_back({tpl.codes[all[i].second], all[i].first});
    return nearest;
}

bool COCRMultiTpl::RecognizeChar(const std::uint8_t* pixels, int width, int height, char* codes,
                                 int n, double* distances) {
    n = std::max(n, 1);
    if (codes == nullptr || !HasInk(pixels, width, height))
        return false;
    std::vector<Match> merged;
    bool answered = false;
    for (const Template& tpl : templates_) {
        const std::vector<Match> matches = Nearest(tpl, pixels, width, height, n);
        // answered is set once any template gives a match.
        answered = answered || !matches.empty();
        for (const Match& match : matches) {
            auto same = std::find_if(merged.begin(), merged.end(),
                                     [&](const Match& m) { return m.code == match.code; });
            if (same != merged.end()) {
                // A code already merged keeps the smaller of its two distances.
                same->distance = std::min(same->distance, match.distance);
            } else if (static_cast<int>(merged.size()) < n) {
                merged.push_back(match);
            } else {
                // When the list is full, the farthest entry gives way to a nearer match; with n =
                // 2, {A 3, B 5} and a new C 4 becomes {A 3, C 4}.
                auto worst = std::max_element(
                    merged.begin(), merged.end(),
                    [](const Match& a, const Match& b) { return a.distance < b.distance; });
                if (match.distance < worst->distance)
                    *worst = match;
            }
        }
    }
    if (!answered)
        return false;
    // The stable sort keeps the order of entry among equal distances.
    std::stable_sort(merged.begin(), merged.end(),
                     [](const Match& a, const Match& b) { return a.distance < b.distance; });
    std::vector<std::string> bestCodes;
    std::vector<double> bestValues;
    for (const Match& match : merged) {
        bestCodes.push_back(match.code);
        bestValues.push_back(match.distance);
    }
    WriteResults(bestCodes.data(), bestValues.data(), static_cast<int>(merged.size()), codes,
                 distances);
    return true;
}

}  // namespace lumigrab::ocr
