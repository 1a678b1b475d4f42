/*
 * Loads an MQDF template and classifies characters in two stages. LoadRecords walks the tagged
 * records: name records and the transform fill the feature path, and each "+" tag appends one
 * MqdfClassModel and its class code while only the place of its eigenvectors in the file is kept.
 * Once the dimensions check out, it builds the float mean table and one atomic state per class,
 * all kUnread. RecognizeChar turns the pixels into a vector, takes the nearest classes from the
 * mean table, fetches each class's eigenvectors through Eigenvectors, which reads them once under
 * a lock, and ranks the classes by the discriminant.
 */
#include "recognition/MqdfClassifier.h"

#include "imaging/CpuClones.h"

#include "recognition/DotProduct.h"
#include "recognition/NearestMeans.h"
#include "recognition/OcrNames.h"
#include "recognition/TemplateRecords.h"
#include "recognition/TemplateTags.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace lumigrab::ocr {

bool MqdfClassModel::Consistent() const {
    const std::size_t k = weights.size();
    const std::size_t dims = mean.size();
    // Eigenvectors must be k rows of dims values so that the k dot products stay inside them, and
    // a must be non-zero for the final division.
    return dims > 0 && eigenvectors.shape.rows == static_cast<int>(k) &&
           eigenvectors.Count() == k * dims && a != 0.0;
}

namespace {

// g(x) for a model of k eigenvectors in `dims` dimensions: the fine stage's arithmetic, most of
// it the k dot products.
LUMIGRAB_BUILD_FOR_AVX2_SAME_ROUNDING
double QuadraticDiscriminant(const double* x, const double* mean, const double* phi,
                             const double* weights, std::size_t k, std::size_t dims, double a,
                             double b) {
    // Each thread has its own buffer, reused across calls, so concurrent RecognizeChar calls do
    // not share it.
    thread_local std::vector<double> difference;
    difference.resize(dims);
    for (std::size_t i = 0; i < dims; ++i)
        difference[i] = x[i] - mean[i];
    const double squares = DotProduct(difference.data(), difference.data(), dims);
    // The projections four at a time, added up in their order.
    double weighted = 0.0;
    std::size_t j = 0;
    for (; j + 4 <= k; j += 4) {
        const double* const rows[4] = {phi + j * dims, phi + (j + 1) * dims, phi + (j + 2) * dims,
                                       phi + (j + 3) * dims};
        double projections[4];
        DotProducts4(rows, difference.data(), dims, projections);
        for (std::size_t r = 0; r < 4; ++r)
            weighted += weights[j + r] * projections[r] * projections[r];
    }
    // The k mod 4 rows left over, one at a time; for k = 10 that is two groups of four, then two
    // single rows.
    for (; j < k; ++j) {
        const double projection = DotProduct(phi + j * dims, difference.data(), dims);
        weighted += weights[j] * projection * projection;
    }
    return (squares + weighted) / a + b;
}

}  // namespace

double MqdfClassModel::Discriminant(const double* x, const double* phi) const {
    return QuadraticDiscriminant(x, mean.data(), phi, weights.data(), weights.size(), mean.size(),
                                 a, b);
}

bool COCRMQDF::Load(const std::string& path) {
    return LoadOrRelease(*this, [&] { return LoadRecords(path); });
}

bool COCRMQDF::LoadRecords(const std::string& path) {
    // file_ stays open after loading because the eigenvectors are read from it later.
    if (!file_.Open(path))
        return false;
    TemplateRecordReader file(file_);
    // The values of the next record as doubles; none when the file ends.
    auto values = [&file]() -> std::optional<std::vector<double>> {
        const std::optional<RecordView> record = file.Next();
        if (!record)
            return std::nullopt;
        std::vector<double> values(record->Count());
        // Trained templates store doubles: copied as they are.
        if (record->shape.type == kTplFloat64) {
            // The guard keeps memcpy from being handed the data pointer of an empty vector.
            if (!values.empty())
                std::memcpy(values.data(), record->elements, record->shape.bytes);
            return values;
        }
        // Other element types are converted one by one through Value.
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = record->Value(i);
        return values;
    };
    // The text that follows a name tag.
    auto name = [&file]() -> std::optional<std::string> {
        const std::optional<RecordView> record = file.Next();
        // A name must be a text record no longer than kMaxTagLength; otherwise nullopt makes the
        // whole load fail.
        if (!record || !record->IsText() || record->Count() > kMaxTagLength)
            return std::nullopt;
        return std::string(record->Text());
    };
    // The transform, kept as a matrix of doubles for the feature path.
    auto transform = [&file]() -> std::optional<TplMatrix> {
        const std::optional<RecordView> record = file.Next();
        if (!record)
            return std::nullopt;
        TplMatrix matrix(kTplFloat64, record->shape.rows, record->shape.cols);
        for (std::size_t i = 0; i < matrix.Count(); ++i)
            matrix.F64()[i] = record->Value(i);
        return matrix;
    };

    bool tablesStarted = false;
    while (std::optional<RecordView> record = file.Next()) {
        // Every record in tag position must be text; any other record fails the load.
        if (!record->IsText() || record->Count() > kMaxTagLength)
            return false;
        const std::string tag(record->Text());
        if (IsMqdfKind(tag)) {
            // Class records are accepted only after the kind tag; a "+" tag before it fails the
            // load.
            tablesStarted = true;
        } else if (EqualsNoCase(tag, "-TRS")) {
            path_.transform = transform();
            if (!path_.transform)
                return false;
        } else if (StartsWithNoCase(tag, "-F") || StartsWithNoCase(tag, "-N") ||
                   StartsWithNoCase(tag, "-S")) {
            const std::optional<std::string> value = name();
            if (!value)
                return false;
            if (StartsWithNoCase(tag, "-F")) {
                path_.extractor = CreateFeatureExtractor(*value);
            } else if (StartsWithNoCase(tag, "-N")) {
                path_.normalizer = CreateNormalizer(*value);
            } else {
                path_.distance = CreateDistanceMeasurer(*value);
                // Only the distance named "Cos" (any case) asks for unit-length vectors.
                path_.unitLength = EqualsNoCase(*value, "Cos");
            }
        } else if (!tag.empty() && tag[0] == '+') {
            const std::string code = ClassCode(std::string_view(tag).substr(1));
            // An empty class code also fails the load.
            if (!tablesStarted || code.empty())
                return false;
            MqdfClassModel model;
            std::optional<std::vector<double>> mean = values();
            // Skip keeps the record's shape and offset but not its elements; ReadEigenvectors
            // reads them later by that offset.
            const std::optional<RecordView> eigenvectors = file.Next(RecordElements::Skip);
            std::optional<std::vector<double>> weights = values();
            const std::optional<std::vector<double>> a = values();
            const std::optional<std::vector<double>> b = values();
            // a and b must each hold exactly one value.
            if (!mean || !eigenvectors || !weights || !a || !b || a->size() != 1 || b->size() != 1)
                return false;
            model.mean = std::move(*mean);
            model.eigenvectors = *eigenvectors;
            model.weights = std::move(*weights);
            model.a = a->front();
            model.b = b->front();
            // Models that do not fit together would read past their vectors.
            if (!model.Consistent())
                return false;
            models_.push_back(std::move(model));
            codes_.push_back(code);
        }
    }
    // A file changed while it was read may have given records of both versions.
    if (file.Malformed() || !file_.Unchanged())
        return false;
    // All means share the dimension of the transform's output.
    const std::size_t dims = models_.empty() ? 0 : models_.front().mean.size();
    for (const MqdfClassModel& model : models_) {
        if (model.mean.size() != dims)
            return false;
    }
    // The transform's rows are its output size, which must equal the models' dimension.
    if (path_.transform && !models_.empty() &&
        static_cast<std::size_t>(path_.transform->Rows()) != dims)
        return false;
    // The means are laid out class after class, dims floats each, in the order of models_, so the
    // table's class i is models_[i].
    std::vector<float> means(models_.size() * dims);
    float* table = means.data();
    for (const MqdfClassModel& model : models_)
        table = std::transform(model.mean.begin(), model.mean.end(), table,
                               [](double value) { return static_cast<float>(value); });
    meanTable_ = NearestMeanTable(std::move(means), dims);
    eigenvectors_.resize(models_.size());
    eigenvectorStates_ = std::make_unique<std::atomic<EigenvectorState>[]>(models_.size());
    for (std::size_t i = 0; i < models_.size(); ++i)
        eigenvectorStates_[i].store(kUnread, std::memory_order_relaxed);
    return true;
}

const std::vector<double>* COCRMQDF::Eigenvectors(std::size_t index) {
    std::atomic<EigenvectorState>& state = eigenvectorStates_[index];
    // The acquire load pairs with the release store, so a thread that sees kRead also sees the
    // filled vector; the relaxed recheck under the lock keeps two threads from reading one class
    // twice.
    if (state.load(std::memory_order_acquire) == kUnread) {
        const std::lock_guard lock(eigenvectorLock_);
        if (state.load(std::memory_order_relaxed) == kUnread)
            state.store(ReadEigenvectors(index) ? kRead : kUnreadable, std::memory_order_release);
    }
    return state.load(std::memory_order_acquire) == kRead ? &eigenvectors_[index] : nullptr;
}

bool COCRMQDF::ReadEigenvectors(std::size_t index) {
    const RecordView& place = models_[index].eigenvectors;
    std::vector<double>& values = eigenvectors_[index];
    values.assign(place.Count(), 0.0);
    if (place.shape.type == kTplFloat64)
        return file_.ReadAt(place.offset, reinterpret_cast<unsigned char*>(values.data()),
                            place.shape.bytes);
    std::vector<unsigned char> bytes(place.shape.bytes);
    if (!file_.ReadAt(place.offset, bytes.data(), bytes.size()))
        return false;
    // A copy of the view pointed at the bytes just read, so Value converts them as it would at
    // load time.
    RecordView record = place;
    record.elements = bytes.data();
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = record.Value(i);
    return true;
}

void COCRMQDF::Release() {
    path_.Clear();
    models_.clear();
    codes_.clear();
    meanTable_ = {};
    eigenvectors_.clear();
    // After Release there are no states, so Eigenvectors needs a successful Load first.
    eigenvectorStates_.reset();
    file_.Close();
}

bool COCRMQDF::RecognizeChar(const std::uint8_t* pixels, int width, int height, char* codes, int n,
                             double* distances) {
    // An n below 1 is treated as 1.
    n = std::max(n, 1);
    if (!path_.Complete() || models_.empty() || codes == nullptr)
        return false;
    if (!HasInk(pixels, width, height))
        return false;
    const std::optional<TplMatrix> x = path_.Vector(pixels, width, height);
    // The feature vector must have as many values as the class means.
    if (!x || x->Count() != models_.front().mean.size())
        return false;
    TplMatrix column = *x;
    column.Reshape(static_cast<int>(column.Count()), 1);

    // Coarse stage: the C nearest means under the template's distance, earlier classes first
    // on equal distances.
    const std::size_t wanted = std::min<std::size_t>(std::max(20, n), models_.size());
    const std::size_t dims = column.Count();
    // The coarse table holds floats, so the vector is copied as floats.
    const std::vector<float> vector(column.F64(), column.F64() + dims);
    const std::vector<std::pair<double, std::size_t>> coarse =
        meanTable_.Nearest(*path_.distance, vector.data(), wanted);

    // Fine stage: the discriminant decides, the coarse distance breaks ties.
    struct Candidate {
        double g, coarse;
        std::size_t index;
    };
    std::vector<Candidate> fine;
    fine.reserve(wanted);
    for (const auto& [distance, index] : coarse) {
        const std::vector<double>* phi = Eigenvectors(index);
        if (phi == nullptr)
            return false;
        fine.push_back({models_[index].Discriminant(column.F64(), phi->data()), distance, index});
    }
    std::stable_sort(fine.begin(), fine.end(), [](const Candidate& a, const Candidate& b) {
        // Lower g ranks first; equal g falls back to the coarse distance, and the stable sort
        // keeps the coarse order beyond that.
        return a.g != b.g ? a.g < b.g : a.coarse < b.coarse;
    });

    // At most n results, fewer when there are fewer candidates.
    const int count = std::min<int>(n, static_cast<int>(fine.size()));
    std::vector<std::string> bestCodes;
    std::vector<double> bestValues;
    for (int i = 0; i < count; ++i) {
        bestCodes.push_back(codes_[fine[i].index]);
        bestValues.push_back(fine[i].g);
    }
    // Hands over the count best codes with their g values in rank order.
    WriteResults(bestCodes.data(), bestValues.data(), count, codes, distances);
    return true;
}

}  // namespace lumigrab::ocr
