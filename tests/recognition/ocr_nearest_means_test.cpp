// The classifier's coarse stage: the nearest class means found through the rounded table are
// exactly those that comparing every class finds, ties and order included.
#include "recognition/DistanceMeasurer.h"
#include "recognition/NearestMeans.h"
#include "recognition/RoundedDistances.h"

#include "OcrTestTemplates.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace lumigrab::ocr {
namespace {

using Shortlist = std::vector<std::pair<double, std::size_t>>;

// Every class compared, sorted by (distance, class).
Shortlist EveryClassSorted(const CDistanceMeasurer& measure, const std::vector<float>& means,
                           std::size_t dims, const std::vector<float>& vector, std::size_t wanted) {
    Shortlist all;
    for (std::size_t i = 0; i * dims < means.size(); ++i)
        all.emplace_back(measure.Compute(means.data() + i * dims, vector.data(), dims), i);
    std::sort(all.begin(), all.end());
    all.resize(std::min(wanted, all.size()));
    return all;
}

struct RandomTableCase {
    std::string name;
    std::string measure;
    std::size_t dims;
    std::size_t classes;
    std::size_t wanted;
    float queryScale;    // queries spread this many times wider than the means
    std::size_t copies;  // each mean stored this many times, for equal distances
};

class NearestMeansOfRandomTables : public ::testing::TestWithParam<RandomTableCase> {};

TEST_P(NearestMeansOfRandomTables, AgreeWithEveryClassCompared) {
    const RandomTableCase& c = GetParam();
    std::mt19937 random(7);
    std::normal_distribution<float> normal(0.0f, 1.0f);
    std::vector<float> means;
    while (means.size() < c.classes * c.dims) {
        std::vector<float> mean(c.dims);
        // Dimensions of falling spread, as a discriminant transform leaves them.
        for (std::size_t j = 0; j < c.dims; ++j)
            mean[j] = normal(random) / (1.0f + 0.1f * static_cast<float>(j));
        for (std::size_t k = 0; k < c.copies && means.size() < c.classes * c.dims; ++k)
            means.insert(means.end(), mean.begin(), mean.end());
    }
    const NearestMeanTable table(means, c.dims);
    const std::unique_ptr<CDistanceMeasurer> measure = CreateDistanceMeasurer(c.measure);
    ASSERT_NE(measure, nullptr);
    for (int query = 0; query < 40; ++query) {
        std::vector<float> vector(c.dims);
        if (query % 4 == 0) {
            // A stored mean itself, slightly moved.
            const std::size_t from = (query * 37) % c.classes;
            for (std::size_t j = 0; j < c.dims; ++j)
                vector[j] = means[from * c.dims + j] + 0.01f * normal(random);
        } else {
            for (std::size_t j = 0; j < c.dims; ++j)
                vector[j] = c.queryScale * normal(random) / (1.0f + 0.1f * static_cast<float>(j));
        }
        EXPECT_EQ(table.Nearest(*measure, vector.data(), c.wanted),
                  EveryClassSorted(*measure, means, c.dims, vector, c.wanted))
            << "query " << query;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tables, NearestMeansOfRandomTables,
    ::testing::Values(RandomTableCase{"L2", "L2", 128, 3000, 20, 1.0f, 1},
                      RandomTableCase{"L2EqualMeans", "L2", 128, 3000, 20, 1.0f, 3},
                      RandomTableCase{"L2QueriesFarOutside", "L2", 128, 2000, 20, 300.0f, 1},
                      RandomTableCase{"L2QueriesJustOutside", "L2", 128, 2000, 20, 12.0f, 1},
                      RandomTableCase{"L2QueriesJustOutsideFewDims", "L2", 8, 2000, 20, 12.0f, 1},
                      RandomTableCase{"L2OddLength", "L2", 19, 2000, 25, 1.0f, 2},
                      RandomTableCase{"L2WantedBeyondClasses", "L2", 16, 12, 20, 1.0f, 1},
                      RandomTableCase{"L2TooLongToRound", "L2", 1030, 60, 20, 1.0f, 1},
                      RandomTableCase{"City", "City", 64, 1000, 20, 1.0f, 2},
                      RandomTableCase{"Cosine", "Cos", 64, 1000, 20, 1.0f, 2}),
    [](const ::testing::TestParamInfo<RandomTableCase>& info) { return info.param.name; });

// Every kernel this processor runs sums exactly what the plain formula gives, for tables of
// any shape (classes not filling the last block, an odd number of dimensions) and for the
// extreme values the coarse stage allows, where a sum comes close to 32 bits.
struct KernelCase {
    std::string name;
    RoundedKernel kernel;
};

class RoundedKernels : public ::testing::TestWithParam<KernelCase> {};

TEST_P(RoundedKernels, SumTheSquaredDifferencesOfEveryClass) {
    if (!KernelRuns(GetParam().kernel))
        GTEST_SKIP() << "this processor lacks the vector unit";
    std::mt19937 random(11);
    for (const auto& [classes, dims, extreme] :
         {std::tuple{std::size_t{37}, std::size_t{128}, false},
          std::tuple{std::size_t{16}, std::size_t{19}, false},
          std::tuple{std::size_t{5}, std::size_t{1}, false},
          std::tuple{std::size_t{33}, std::size_t{1024}, true}}) {
        std::uniform_int_distribution<int> mean(-127, 127);
        std::uniform_int_distribution<int> value(-kMostRoundedQuery, kMostRoundedQuery);
        std::vector<std::int8_t> means(classes * dims);
        std::vector<std::int16_t> query(dims);
        for (std::size_t j = 0; j < dims; ++j)
            query[j] = static_cast<std::int16_t>(
                extreme ? (j % 2 ? kMostRoundedQuery : -kMostRoundedQuery) : value(random));
        for (std::size_t k = 0; k < means.size(); ++k)
            means[k] = static_cast<std::int8_t>(extreme ? (query[k % dims] > 0 ? -127 : 127)
                                                        : mean(random));
        const std::vector<std::int8_t> blocked = BlockedMeans(means.data(), classes, dims);
        const std::size_t blocks = (classes + kRoundedBlock - 1) / kRoundedBlock;
        std::vector<std::int32_t> sums(blocks * kRoundedBlock, -1);
        RoundedSquaredDistances(GetParam().kernel, QueryPairs(query.data(), dims).data(),
                                blocked.data(), blocks, (dims + 1) / 2, sums.data());
        for (std::size_t i = 0; i < classes; ++i) {
            std::int64_t expected = 0;
            for (std::size_t j = 0; j < dims; ++j) {
                const std::int64_t difference = query[j] - means[i * dims + j];
                expected += difference * difference;
            }
            EXPECT_EQ(sums[i], expected) << classes << " classes of " << dims << ", class " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, RoundedKernels,
                         ::testing::Values(KernelCase{"Portable", RoundedKernel::Portable},
                                           KernelCase{"Avx2", RoundedKernel::Avx2},
                                           KernelCase{"Avx512", RoundedKernel::Avx512}),
                         [](const ::testing::TestParamInfo<KernelCase>& info) {
                             return info.param.name;
                         });

// A character drawn in an OpenCV face as ink on black, cut to its ink.
cv::Mat Glyph(char character, int face, int thickness, double blur) {
    cv::Mat image = cv::Mat::zeros(64, 64, CV_8U);
    cv::putText(image, std::string(1, character), cv::Point(8, 52), face, 1.6, cv::Scalar(220),
                thickness, cv::LINE_AA);
    if (blur > 0)
        cv::GaussianBlur(image, image, cv::Size(), blur);
    const cv::Rect ink = cv::boundingRect(image > 40);
    return image(ink).clone();
}

std::vector<float> Features(const cv::Mat& glyph) {
    const TplMatrix feature = testing::Feature(glyph);
    return std::vector<float>(feature.F64(), feature.F64() + feature.Count());
}

// Classes from drawn characters in several faces and weights, looked up with the same
// characters drawn in other faces and blurred: the features of real character images, with
// near classes (o, O and 0; l, I and 1) close together.
TEST(NearestMeans, CharacterImagesGetTheSameShortlistAsEveryClassCompared) {
    const std::string characters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::vector<float> means;
    std::size_t dims = 0;
    for (const int face : {cv::FONT_HERSHEY_SIMPLEX, cv::FONT_HERSHEY_COMPLEX,
                           cv::FONT_HERSHEY_TRIPLEX, cv::FONT_HERSHEY_DUPLEX}) {
        for (const int thickness : {1, 3}) {
            for (const char character : characters) {
                const std::vector<float> feature = Features(Glyph(character, face, thickness, 0));
                dims = feature.size();
                means.insert(means.end(), feature.begin(), feature.end());
            }
        }
    }
    const NearestMeanTable table(means, dims);
    const std::unique_ptr<CDistanceMeasurer> l2 = CreateDistanceMeasurer("L2");
    const int otherFaces[] = {cv::FONT_HERSHEY_PLAIN, cv::FONT_HERSHEY_COMPLEX_SMALL,
                              cv::FONT_HERSHEY_SCRIPT_SIMPLEX | cv::FONT_ITALIC};
    for (const int face : otherFaces) {
        for (const char character : characters) {
            const std::vector<float> vector = Features(Glyph(character, face, 2, 1.2));
            EXPECT_EQ(table.Nearest(*l2, vector.data(), 20),
                      EveryClassSorted(*l2, means, dims, vector, 20))
                << character << " in face " << face;
        }
    }
}

}  // namespace
}  // namespace lumigrab::ocr
