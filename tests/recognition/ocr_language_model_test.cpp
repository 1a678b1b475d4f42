// The Chinese character bigram model (counting, smoothing, its file) and the choice of a Chinese
// line's reading with it.
#include "OcrTestTemplates.h"

#include "recognition/CharacterBigramCounts.h"
#include "recognition/CharacterBigrams.h"
#include "recognition/DocOcr.h"
#include "recognition/LanguageModelChoice.h"
#include "recognition/LatticeDecoder.h"
#include "recognition/OcrText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

namespace lumigrab::ocr {
namespace {

namespace fs = std::filesystem;
using Model = CharacterBigrams;

std::string Gbk(const char* utf8) {
    return Utf8ToGbk(utf8);
}

int TokenOf(const char* utf8) {
    return Model::Token(Gbk(utf8));
}

// A few words, as a word list gives them: 今天 is common, 今大 no word.
Model SmallModel() {
    const std::optional<Model> model = CountCharacterBigrams({{Gbk("今天"), 300},
                                                              {Gbk("天气"), 120},
                                                              {Gbk("明天"), 200},
                                                              {Gbk("大家"), 400},
                                                              {Gbk("大学"), 150},
                                                              {Gbk("今年"), 80},
                                                              {Gbk("X光"), 5}});
    EXPECT_TRUE(model.has_value());
    return *model;
}

TEST(CharacterBigrams, TokensAreTheGb2312HanziOnly) {
    EXPECT_EQ(Model::Token("\xb0\xa1"), 0);  // the first hanzi
    EXPECT_EQ(Model::Token("\xf7\xfe"), Model::kHanziSlots - 1);
    EXPECT_EQ(Model::Token("\xa3\xac"), -1);  // full-width comma
    EXPECT_EQ(Model::Token("\x81\x40"), -1);  // GBK beyond GB2312
    EXPECT_EQ(Model::Token("a"), -1);
    EXPECT_EQ(Model::Token(Gbk("今天")), -1);
}

TEST(CharacterBigrams, WordsSeenOutweighPairsNoWordHolds) {
    const Model model = SmallModel();
    const int now = TokenOf("今");
    EXPECT_GT(model.FollowingLogProbability(now, TokenOf("天")),
              model.FollowingLogProbability(now, TokenOf("大")) + 2.0);
    EXPECT_GT(model.LogProbability(Model::kBoundary, TokenOf("大")),
              model.LogProbability(Model::kBoundary, TokenOf("天")))
        << "more words start with the big than with the sky";
    // A character after a Latin letter starts a run: 光 follows the boundary, not X.
    EXPECT_GT(model.LogProbability(Model::kBoundary, TokenOf("光")),
              model.LogProbability(Model::kBoundary, TokenOf("山")));
}

// Every context's probabilities of what follows, boundary included, add up to one: the
// discounted mass is all given to the unigrams, none lost or made up.
TEST(CharacterBigrams, EachContextIsADistribution) {
    const Model model = SmallModel();
    for (const int context :
         {TokenOf("今"), TokenOf("大"), TokenOf("山"), static_cast<int>(Model::kBoundary)}) {
        double inside = 0, following = 0;
        for (int next = 0; next < Model::kTokens; ++next) {
            inside += std::exp(model.LogProbability(context, next));
            if (next != Model::kBoundary && context != Model::kBoundary)
                following += std::exp(model.FollowingLogProbability(context, next));
        }
        EXPECT_NEAR(inside, 1.0, 1e-4) << "context " << context;
        if (context != Model::kBoundary) {
            EXPECT_NEAR(following, 1.0, 1e-4) << "context " << context;
        }
    }
}

TEST(CharacterBigrams, SameWordsGiveTheSameBytesAndTheBytesTheSameModel) {
    const std::vector<unsigned char> bytes = SmallModel().ToBytes();
    EXPECT_EQ(SmallModel().ToBytes(), bytes);
    const std::optional<Model> loaded = Model::FromBytes(bytes.data(), bytes.size());
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->ToBytes(), bytes);
    EXPECT_DOUBLE_EQ(loaded->FollowingLogProbability(TokenOf("今"), TokenOf("天")),
                     SmallModel().FollowingLogProbability(TokenOf("今"), TokenOf("天")));
}

// Byte positions of the file's parts.
constexpr std::size_t kUnigramAt = 16;
constexpr std::size_t kRowStartAt = kUnigramAt + 2 * 4 * Model::kTokens;
constexpr std::size_t kNextAt = kRowStartAt + 4 * (Model::kTokens + 1);

void PutUint32(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

struct Damage {
    std::string testName;
    std::function<void(std::vector<unsigned char>&)> apply;
};

class DamagedModel : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedModel, IsRefused) {
    std::vector<unsigned char> bytes = SmallModel().ToBytes();
    ASSERT_GT(bytes.size(), kNextAt + 8);
    GetParam().apply(bytes);
    EXPECT_FALSE(Model::FromBytes(bytes.data(), bytes.size()).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedModel,
    ::testing::Values(Damage{"Empty", [](auto& b) { b.clear(); }},
                      Damage{"HeaderOnly", [](auto& b) { b.resize(16); }},
                      Damage{"CutShortByOneByte", [](auto& b) { b.pop_back(); }},
                      Damage{"OneByteTooMany", [](auto& b) { b.push_back(0); }},
                      Damage{"OtherMagic", [](auto& b) { b[0] = 'X'; }},
                      Damage{"OtherSlotCount", [](auto& b) { PutUint32(b, 8, 6763); }},
                      Damage{"BigramCountBeyondTheFile",
                             [](auto& b) { PutUint32(b, 12, 0xFFFFFFFFu); }},
                      Damage{"PositiveLogProbability",
                             [](auto& b) {
                                 const float one = 1.0f;
                                 std::memcpy(&b[kUnigramAt], &one, 4);
                             }},
                      Damage{"NotANumber",
                             [](auto& b) {
                                 const float nan = std::nanf("");
                                 std::memcpy(&b[b.size() - 4], &nan, 4);
                             }},
                      Damage{"RowStartBeyondTheBigrams",
                             [](auto& b) { PutUint32(b, kRowStartAt + 4, 0x7FFFFFFFu); }},
                      Damage{"TokenBeyondTheVocabulary",
                             [](auto& b) {
                                 b[kNextAt] = 0xFF;
                                 b[kNextAt + 1] = 0xFF;
                             }},
                      Damage{"RowNotAscending",
                             [](auto& b) {
                                 // The boundary's row (the starts of several words): its first
                                 // token repeated.
                                 std::uint32_t start = 0;
                                 for (int i = 0; i < 4; ++i)
                                     start |=
                                         std::uint32_t{b[kRowStartAt + 4 * Model::kBoundary + i]}
                                         << (8 * i);
                                 b[kNextAt + 2 * start + 2] = b[kNextAt + 2 * start];
                                 b[kNextAt + 2 * start + 3] = b[kNextAt + 2 * start + 1];
                             }}),
    [](const ::testing::TestParamInfo<Damage>& info) { return info.param.testName; });

TEST(CharacterBigrams, LoadRefusesWhatIsNoModelFile) {
    EXPECT_FALSE(Model::Load("/nonexistent/OCR_LM_zh.dat").has_value());
    EXPECT_FALSE(Model::Load(fs::temp_directory_path().string()).has_value());
    EXPECT_FALSE(Model::Load("/dev/null").has_value());
}

// A line of two characters side by side: the first sure, the second with the given classes.
std::vector<LatticeItem> TwoCharacters(const char* first,
                                       const std::vector<std::pair<const char*, double>>& second) {
    std::vector<LatticeItem> items(2);
    items[0].rect = {0, 0, 30, 30};
    items[0].candidates = {{Gbk(first), 0.9}};
    items[1].rect = {34, 0, 30, 30};
    for (const auto& [text, score] : second)
        items[1].candidates.push_back({Gbk(text), score});
    return items;
}

std::string Read(const std::vector<LatticeItem>& items,
                 const LanguageModelWeighing& weighing = {}) {
    return GbkToUtf8(
        ChooseReading(DecodeLattice(FirstCandidates(items, 1)), items, SmallModel(), weighing)
            .text);
}

struct Choice {
    std::string testName;
    const char* first;
    std::vector<std::pair<const char*, double>> second;
    std::string expected;
};

class LanguageModelChoice : public ::testing::TestWithParam<Choice> {};

TEST_P(LanguageModelChoice, SwapsOnlyWhenTheClassifierIsUndecided) {
    EXPECT_EQ(Read(TwoCharacters(GetParam().first, GetParam().second)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LanguageModelChoice,
    ::testing::Values(
        Choice{"CloseSecondFitsItsNeighbour", "今", {{"大", 0.85}, {"天", 0.84}}, "今天"},
        Choice{"ClearFirstStays", "今", {{"大", 0.85}, {"天", 0.80}}, "今大"},
        Choice{"FirstThatFitsStays", "今", {{"天", 0.85}, {"大", 0.84}}, "今天"},
        Choice{"LatinLetterEndsTheContext", "X", {{"大", 0.85}, {"天", 0.84}}, "X大"},
        Choice{"MarkAsFirstClassIsNeverSwapped", "今", {{"，", 0.85}, {"天", 0.84}}, "今，"}),
    [](const ::testing::TestParamInfo<Choice>& info) { return info.param.testName; });

TEST(LanguageModelChoice, NoWeightKeepsTheClassifiersReading) {
    LanguageModelWeighing none;
    none.weight = 0;
    EXPECT_EQ(Read(TwoCharacters("今", {{"大", 0.85}, {"天", 0.84}}), none), "今大");
}

TEST(LanguageModelChoice, RareCharacterIsNotTradedForBlanks) {
    // The second character read whole as a rare one no word holds, or cut into two rejected
    // halves; the classifier prefers the whole.
    std::vector<LatticeItem> items = TwoCharacters("今", {{"骅", 0.6}});
    items.push_back({cv::Rect(34, 0, 14, 30), 0.4, {{" ", 0.68}}, {}});
    items.push_back({cv::Rect(50, 0, 14, 30), 0.4, {{" ", 0.68}}, {}});
    EXPECT_EQ(Read(items), "今骅");
    LanguageModelWeighing blanksFree;
    blanksFree.unknownLogProbability = 0;
    EXPECT_EQ(Read(items, blanksFree), "今  ") << "the case the charge for blanks is there for";
}

TEST(LanguageModelChoice, ContextCanChooseTheSegmentation) {
    // 明 read whole, or cut into 日 and 月: the whole is a better word start before 天.
    std::vector<LatticeItem> items(4);
    items[0].rect = {0, 0, 14, 30};
    items[0].candidates = {{Gbk("日"), 0.88}};
    items[1].rect = {16, 0, 14, 30};
    items[1].candidates = {{Gbk("月"), 0.88}};
    items[2].rect = {0, 0, 30, 30};
    items[2].candidates = {{Gbk("明"), 0.85}};
    items[3].rect = {34, 0, 30, 30};
    items[3].candidates = {{Gbk("天"), 0.9}};
    const std::vector<LatticePath> paths = DecodeLattice(FirstCandidates(items, 1));
    ASSERT_GE(paths.size(), 2u);
    ASSERT_EQ(GbkToUtf8(paths.front().text), "日月天") << "the classifier alone cuts it";
    EXPECT_EQ(GbkToUtf8(ChooseReading(paths, items, SmallModel(), {}).text), "明天");
}

// Pages of drawn shapes read with a template in which the box is two classes at the same
// distance, 口 before 日, and a model beside it (or not) in which only 十日 is a word.
class ModelBesideTemplate : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = testing::ProcessTempPath("language-model");
        fs::create_directories(folder_);
        testing::WriteShapeTemplate(folder_ / "shapes.tpl", "NEW:MQDF",
                                    {{Gbk("十"), testing::Shape::Cross},
                                     {Gbk("口"), testing::Shape::Box},
                                     {Gbk("日"), testing::Shape::Box},
                                     {"-", testing::Shape::HorizontalBar}},
                                    1e11);
    }
    void TearDown() override { fs::remove_all(folder_); }

    void WriteModel(const std::vector<unsigned char>& bytes) {
        std::ofstream(folder_ / kLanguageModelName, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    static std::vector<unsigned char> TenthDayModel() {
        return CountCharacterBigrams({{Gbk("十日"), 100}})->ToBytes();
    }

    // The text of one row of shapes, 40 pixels each, with the given gaps after them.
    std::string ReadRow(const std::vector<testing::Shape>& shapes, int gap) {
        CDocOCR engine;
        EXPECT_TRUE(engine.Initialize((folder_ / "shapes.tpl").string()));
        hasModel_ = engine.HasLanguageModel();
        return ReadRowWith(engine, shapes, gap);
    }
    static std::string ReadRowWith(CDocOCR& engine, const std::vector<testing::Shape>& shapes,
                                   int gap) {
        cv::Mat page(100, 60 + static_cast<int>(shapes.size()) * (40 + gap), CV_8UC1,
                     cv::Scalar(235));
        for (std::size_t i = 0; i < shapes.size(); ++i)
            page(cv::Rect(30 + static_cast<int>(i) * (40 + gap), 30, 40, 40)) -=
                testing::ShapeInk(shapes[i], 40);
        std::string text;
        EXPECT_TRUE(engine.Recognize(page, text, nullptr, false));
        return GbkToUtf8(text);
    }

    fs::path folder_;
    bool hasModel_ = false;
};

TEST_F(ModelBesideTemplate, ChoosesTheReadingThatFitsTheContext) {
    const std::vector<testing::Shape> row = {testing::Shape::Cross, testing::Shape::Box};
    EXPECT_EQ(ReadRow(row, 16), "十口") << "without a model the classifier's order";
    EXPECT_FALSE(hasModel_);
    WriteModel(TenthDayModel());
    EXPECT_EQ(ReadRow(row, 16), "十日");
    EXPECT_TRUE(hasModel_);
}

TEST_F(ModelBesideTemplate, DamagedModelIsLeftOutAndThePageStillRead) {
    std::vector<unsigned char> bytes = TenthDayModel();
    bytes.resize(bytes.size() / 2);
    WriteModel(bytes);
    EXPECT_EQ(ReadRow({testing::Shape::Cross, testing::Shape::Box}, 16), "十口");
    EXPECT_FALSE(hasModel_);
}

// Pages without Chinese do not pay for loading the model: it is read when a Chinese line first
// needs it, so one put beside the template after the engine started, before its first Chinese
// line, is used.
TEST_F(ModelBesideTemplate, IsReadWhenAChineseLineFirstNeedsIt) {
    CDocOCR engine;
    ASSERT_TRUE(engine.Initialize((folder_ / "shapes.tpl").string()));
    // Dashes wider together than the Chinese characters: the line does not read as Chinese.
    std::vector<testing::Shape> latin(3, testing::Shape::HorizontalBar);
    latin.push_back(testing::Shape::Cross);
    latin.push_back(testing::Shape::Box);
    EXPECT_NE(ReadRowWith(engine, latin, 16).find("十口"), std::string::npos);
    WriteModel(TenthDayModel());
    EXPECT_EQ(ReadRowWith(engine, {testing::Shape::Cross, testing::Shape::Box}, 16), "十日");
    EXPECT_TRUE(engine.HasLanguageModel());
}

TEST_F(ModelBesideTemplate, LatinLinesAreLeftAsTheyAre) {
    // Dashes wider together than the Chinese characters: the line does not read as Chinese.
    std::vector<testing::Shape> row(3, testing::Shape::HorizontalBar);
    row.push_back(testing::Shape::Cross);
    row.push_back(testing::Shape::Box);
    const std::string without = ReadRow(row, 16);
    WriteModel(TenthDayModel());
    EXPECT_EQ(ReadRow(row, 16), without);
    EXPECT_TRUE(hasModel_);
    EXPECT_NE(without.find("十口"), std::string::npos) << without;
}

}  // namespace
}  // namespace lumigrab::ocr
