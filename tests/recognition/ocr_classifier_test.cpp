// Template files and the character classifiers built from them: the record format, hostile
// and truncated files, the quadratic discriminant and the nearest-prototype classifier.
#include "recognition/DistanceMeasurer.h"
#include "recognition/DotProduct.h"
#include "recognition/FeatureExtractor.h"
#include "recognition/FileOperator.h"
#include "recognition/ImageNormalizer.h"
#include "recognition/MqdfClassifier.h"
#include "recognition/OcrClassifierHandle.h"
#include "recognition/TemplateFile.h"
#include "recognition/TemplateRecords.h"

#include "OcrTestTemplates.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace lumigrab::ocr {
namespace {

namespace fs = std::filesystem;

// Per-process names, so that tests running in parallel processes never write the same template.
fs::path TempFile(const std::string& name) {
    return testing::ProcessTempPath(name);
}

using testing::Shape;

// A character image of a shape as the template's classes were made, rows without padding.
std::vector<std::uint8_t> ShapePixels(Shape shape) {
    const cv::Mat ink = testing::ShapeInk(shape, testing::kShapeSize);
    // ShapeInk allocates a fresh continuous matrix, so datastart to dataend is exactly 40 x 40 =
    // 1600 bytes.
    return std::vector<std::uint8_t>(ink.datastart, ink.dataend);
}

TplMatrix ShapeFeature(Shape shape) {
    // Uses the default names LN and GRA, the same as the class means WriteShapeTemplate writes, so
    // a shape compared with its own class gives distance zero.
    return testing::Feature(testing::ShapeInk(shape, testing::kShapeSize));
}

TplMatrix Scalar(double value) {
    TplMatrix m(kTplFloat64, 1, 1);
    m.F64()[0] = value;
    return m;
}

// Writes the same five matrices as WriteShapeTemplate with a = 1: the mean, 0 x n eigenvectors, 1
// x 0 weights, a and a final 0.
void WriteClass(CFileOperator& file, const std::string& code, const TplMatrix& mean) {
    file.WriteString("+" + code);
    file.WriteMatrix(mean);
    file.WriteMatrix(TplMatrix(kTplFloat64, 0, static_cast<int>(mean.Count())));
    file.WriteMatrix(TplMatrix(kTplFloat64, 1, 0));
    file.WriteMatrix(Scalar(1.0));
    file.WriteMatrix(Scalar(0.0));
}

std::vector<char> ReadBytes(const fs::path& path) {
    // Reads the whole file, zero bytes included; a missing file gives an empty vector.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::vector<char>& bytes) {
    // Truncates first, so that shorter content replaces a longer file completely.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The classifier's answer: success, two code bytes per candidate, and one distance per candidate.
struct Answer {
    bool ok = false;
    std::string codes;
    std::vector<double> distances;
};

Answer Classify(const OcrClassifierHandle& handle, Shape shape, int n) {
    const std::vector<std::uint8_t> pixels = ShapePixels(shape);
    // Two bytes per candidate plus one spare, all zero, so a one-byte code reads as that byte
    // followed by a zero.
    std::vector<char> codes(2 * n + 1, 0);
    Answer answer;
    // Pre-filled with -1 so that a slot the classifier did not write can be seen.
    answer.distances.assign(n, -1.0);
    answer.ok = handle.Recognize(pixels.data(), testing::kShapeSize, testing::kShapeSize,
                                 codes.data(), n, answer.distances.data());
    // Takes exactly 2n bytes, embedded zeros included, and leaves out the spare byte.
    answer.codes.assign(codes.data(), 2 * n);
    return answer;
}

TEST(TemplateFile, RecordsOfEveryElementTypeReadBackExactly) {
    const fs::path path = TempFile("types.tpl");
    CCmmFileOperatorImp writer;
    ASSERT_EQ(writer.Open(path.string(), true), 0);
    // A second Open on an open writer returns 1 and leaves the first file open for the writes that
    // follow.
    EXPECT_EQ(writer.Open(path.string(), true), 1) << "a second open fails";
    std::vector<TplMatrix> written;
    // One 2 x 3 record for each element type, holding small integers that every type stores
    // exactly and that differ from type to type.
    for (int type = kTplUInt8; type <= kTplFloat64; ++type) {
        TplMatrix m(type, 2, 3);
        for (std::size_t i = 0; i < m.Count(); ++i)
            m.SetValue(i, 10.0 * type + static_cast<double>(i));
        written.push_back(m);
        ASSERT_EQ(writer.WriteMatrix(m), 0);
    }
    // A text record after the matrices; reading gives it back as a matrix that answers IsText.
    ASSERT_EQ(writer.WriteString("NEW:MQDF"), 0);
    writer.Close();

    CCmmFileOperatorImp reader;
    ASSERT_EQ(reader.Open(path.string(), false), 0);
    for (const TplMatrix& expected : written) {
        const std::optional<TplMatrix> read = reader.ReadMatrix();
        ASSERT_TRUE(read);
        EXPECT_EQ(read->Type(), expected.Type());
        ASSERT_EQ(read->Rows(), 2);
        ASSERT_EQ(read->Cols(), 3);
        for (std::size_t i = 0; i < expected.Count(); ++i)
            EXPECT_EQ(read->Value(i), expected.Value(i));
    }
    const std::optional<TplMatrix> text = reader.ReadMatrix();
    ASSERT_TRUE(text && text->IsText());
    EXPECT_EQ(text->Text(), "NEW:MQDF");
    // After the last record ReadMatrix gives nothing, and Malformed stays false, which tells a
    // clean end apart from a refused record.
    EXPECT_FALSE(reader.ReadMatrix());
    EXPECT_FALSE(reader.Malformed());
}

// A 12-byte header of rows, cols and type, followed by payloadBytes bytes of 1; a negative count
// cuts into the header itself.
struct HostileRecord {
    std::string testName;
    std::int32_t rows, cols, type;
    int payloadBytes;
};

class TemplateFileHostile : public ::testing::TestWithParam<HostileRecord> {};

TEST_P(TemplateFileHostile, RecordIsRefusedAndMarksTheFileMalformed) {
    const HostileRecord& record = GetParam();
    // std::max keeps the size valid while the header is written; the resize below then applies the
    // negative count.
    std::vector<char> bytes(12 + std::max(record.payloadBytes, 0), 1);
    const std::int32_t header[3] = {record.rows, record.cols, record.type};
    // The header is three native int32 values in the order rows, cols, type, the layout the
    // boundary walk in EveryCutInsideARecordFailsTheLoad reads.
    std::memcpy(bytes.data(), header, sizeof header);
    // For ShortHeader, 12 - 5 leaves 7 bytes, less than a whole header.
    bytes.resize(12 + record.payloadBytes);
    const fs::path path = TempFile("hostile-" + record.testName + ".tpl");
    WriteBytes(path, bytes);
    CCmmFileOperatorImp reader;
    ASSERT_EQ(reader.Open(path.string(), false), 0);
    EXPECT_FALSE(reader.ReadMatrix());
    EXPECT_TRUE(reader.Malformed());
    TemplateFile file;
    ASSERT_TRUE(file.Open(path.string()));
    // Both reading modes must refuse the record, each with a new reader that starts at the
    // beginning of the file.
    for (const RecordElements elements : {RecordElements::Read, RecordElements::Skip}) {
        TemplateRecordReader records(file);
        EXPECT_FALSE(records.Next(elements));
        EXPECT_TRUE(records.Malformed());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Records, TemplateFileHostile,
    ::testing::Values(HostileRecord{"MoreElementsThanTheFileHolds", 2, 3, kTplFloat64, 40},
                      HostileRecord{"AbsurdShape", 0x7fffffff, 0x7fffffff, kTplFloat64, 8},
                      HostileRecord{"NegativeRows", -1, 4, kTplUInt8, 4},
                      HostileRecord{"NegativeShapeWithPositiveProduct", -2, -2, kTplUInt8, 4},
                      HostileRecord{"UnknownType", 1, 1, 6, 8},
                      HostileRecord{"TypeZero", 1, 1, 0, 8},
                      HostileRecord{"ShortHeader", 1, 1, 1, -5}),
    [](const ::testing::TestParamInfo<HostileRecord>& info) { return info.param.testName; });

TEST(TemplateFile, DevicesPipesAndMissingFilesAreNotOpened) {
    CCmmFileOperatorImp reader;
    // /dev/zero is not a regular file and is refused, although reads from it would never run out.
    EXPECT_EQ(reader.Open("/dev/zero", false), 1);
    EXPECT_EQ(reader.Open(TempFile("missing.tpl").string(), false), 1);
    const fs::path fifo = TempFile("operator.fifo");
    fs::remove(fifo);
    // A named pipe without a writer: a plain POSIX open for reading would block until a writer
    // came.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(reader.Open(fifo.string(), false), 1)
        << "a pipe without writer is neither read nor waited for";
    fs::remove(fifo);
    // Operators are made by name; "cMM" yields one and "Mem" yields none.
    EXPECT_EQ(CreateFileOperator("cMM") != nullptr, true);
    EXPECT_EQ(CreateFileOperator("Mem"), nullptr);
}

TEST(TemplateFile, OnlyRegularFilesAreOpened) {
    const fs::path fifo = TempFile("template.fifo");
    fs::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    TemplateFile file;
    EXPECT_FALSE(file.Open(fifo.string()))
        << "a pipe without writer is neither read nor waited for";
    EXPECT_FALSE(file.Open("/dev/zero"));
    // A directory is refused as well.
    EXPECT_FALSE(file.Open(::testing::TempDir()));
    EXPECT_FALSE(file.Open(TempFile("missing.tpl").string()));
    EXPECT_FALSE(file.IsOpen());
    fs::remove(fifo);
}

TEST(TemplateFile, ReadsStayInsideTheFileAsOpened) {
    const fs::path path = TempFile("some.tpl");
    WriteBytes(path, {'a', 'b', 'c', 'd'});
    TemplateFile file;
    ASSERT_TRUE(file.Open(path.string()));
    ASSERT_EQ(file.Size(), 4u);
    unsigned char bytes[4] = {};
    // Offset 1, length 3 reads the last three bytes, "bcd".
    ASSERT_TRUE(file.ReadAt(1, bytes, 3));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 3), "bcd");
    // A read of zero bytes at the end offset, 4, succeeds; at offset 5 it fails.
    EXPECT_TRUE(file.ReadAt(4, bytes, 0));
    EXPECT_FALSE(file.ReadAt(2, bytes, 3)) << "past the end";
    EXPECT_FALSE(file.ReadAt(5, bytes, 0)) << "beyond the end";
    // An offset of 1 plus a size of (size_t)-1 would wrap to 0; the read is refused instead.
    EXPECT_FALSE(file.ReadAt(1, bytes, static_cast<std::size_t>(-1))) << "no wrap-around";
    WriteBytes(path, {'a', 'b'});
    // Fails even though byte 0 still exists, so reads are checked against the file as it was when
    // opened.
    EXPECT_FALSE(file.ReadAt(0, bytes, 1)) << "the file was cut short since opening";
    file.Close();
    // After Close every read fails.
    EXPECT_FALSE(file.ReadAt(0, bytes, 1));
}

// a = (0.6, 0.8) and b = (1, 0): city is 0.4 + 0.8 = 1.2, L2 is the squared distance 0.16 + 0.64 =
// 0.8 with no root, and cosine is 1 - 0.6.
TEST(DistanceMeasures, CityL2AndCosineByName) {
    TplMatrix a(kTplFloat64, 1, 2);
    TplMatrix b(kTplFloat64, 1, 2);
    a.F64()[0] = 0.6;
    a.F64()[1] = 0.8;
    b.F64()[0] = 1.0;
    b.F64()[1] = 0.0;
    double d = 0.0;
    ASSERT_EQ(CreateDistanceMeasurer("city")->Compute(a, b, d), 0);
    EXPECT_DOUBLE_EQ(d, 0.4 + 0.8);
    ASSERT_EQ(CreateDistanceMeasurer("L2")->Compute(a, b, d), 0);
    EXPECT_DOUBLE_EQ(d, 0.16 + 0.64);
    ASSERT_EQ(CreateDistanceMeasurer("COS")->Compute(a, b, d), 0);
    EXPECT_DOUBLE_EQ(d, 1.0 - 0.6);
    // Both matrices hold two values, but a 1 x 2 and a 2 x 1 shape differ, so Compute returns 1.
    EXPECT_EQ(CreateDistanceMeasurer("L2")->Compute(a, TplMatrix(kTplFloat64, 2, 1), d), 1);
    // "L1" is not one of the accepted names, so no measurer is made.
    EXPECT_EQ(CreateDistanceMeasurer("L1"), nullptr);
}

// The coarse stage's float form of each measure agrees with the matrix form, also over a length
// that leaves a tail after the vector lanes.
class FloatDistance : public ::testing::TestWithParam<const char*> {};

TEST_P(FloatDistance, AgreesWithTheMatrixForm) {
    // 19 is not a multiple of 2, 4 or 8, so any lane width leaves a tail.
    constexpr int kLength = 19;
    TplMatrix a(kTplFloat64, kLength, 1);
    TplMatrix b(kTplFloat64, kLength, 1);
    std::vector<float> fa, fb;
    for (int i = 0; i < kLength; ++i) {
        // (i * 7) % 11 runs from 0 to 10, so a lies between -0.2 and 0.3; b lies between -0.1 and
        // 0.26.
        a.F64()[i] = 0.05 * ((i * 7) % 11) - 0.2;
        b.F64()[i] = 0.03 * ((i * 5) % 13) - 0.1;
        fa.push_back(static_cast<float>(a.F64()[i]));
        fb.push_back(static_cast<float>(b.F64()[i]));
    }
    const std::unique_ptr<CDistanceMeasurer> measure = CreateDistanceMeasurer(GetParam());
    double expected = 0.0;
    ASSERT_EQ(measure->Compute(a, b, expected), 0);
    // The float copies lose precision, hence a tolerance of 1e-5 and not an exact match.
    EXPECT_NEAR(measure->Compute(fa.data(), fb.data(), kLength), expected, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Measures, FloatDistance, ::testing::Values("City", "L2", "Cos"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

TEST(DotProducts, LanesAndTailAddUpForEveryLength) {
    std::vector<double> a, b;
    for (int i = 0; i < 11; ++i) {
        a.push_back(0.5 * i - 2.0);
        b.push_back(3.0 - 0.25 * i);
    }
    // Covers zero, lengths below, at and above four, and 11, which leaves a tail after full lanes.
    for (const std::size_t n : {0u, 1u, 3u, 4u, 8u, 11u}) {
        double expected = 0.0;
        for (std::size_t i = 0; i < n; ++i)
            expected += a[i] * b[i];
        EXPECT_DOUBLE_EQ(DotProduct(a.data(), b.data(), n), expected) << n << " elements";
    }
}

// Four dot products side by side give each one's DotProduct to the last bit: the transform and
// the discriminant may use either without changing a distance.
TEST(DotProducts, FourAtOnceEqualEachAloneToTheBit) {
    // A fixed seed gives the same data on every run.
    std::mt19937 random(5);
    std::uniform_real_distribution<double> value(-3.0, 3.0);
    std::vector<std::vector<double>> rows(4, std::vector<double>(131));
    std::vector<double> b(131);
    for (std::vector<double>& row : rows)
        for (double& v : row)
            v = value(random) * 1e3;
    for (double& v : b)
        v = value(random) * 1e-3;
    const double* const pointers[4] = {rows[0].data(), rows[1].data(), rows[2].data(),
                                       rows[3].data()};
    // 131 is 128 plus a tail of 3; 7 is one full group of four plus a tail of 3.
    for (const std::size_t n : {0u, 1u, 3u, 4u, 7u, 128u, 131u}) {
        double four[4];
        DotProducts4(pointers, b.data(), n, four);
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(four[r], DotProduct(rows[r].data(), b.data(), n))
                << n << " elements, row " << r;
    }
}

TEST(MqdfClassifier, LowerCaseKindLoadsAndTheNearerClassWins) {
    const fs::path path = TempFile("bars.tpl");
    // The kind is written in lower case and still loads.
    testing::WriteShapeTemplate(
        path, "new:rlda_plus_mqdf",
        {{"\xd2\xbb", Shape::HorizontalBar}, {"|", Shape::VerticalBar}, {"+", Shape::Cross}});
    OcrClassifierHandle handle;
    ASSERT_TRUE(handle.LoadTemplate(path.string()));
    const Answer answer = Classify(handle, Shape::VerticalBar, 2);
    ASSERT_TRUE(answer.ok);
    // A one-byte code fills its two-byte slot with a zero.
    EXPECT_EQ(answer.codes.substr(0, 2), std::string("|\0", 2));
    // Zero, because the query is drawn exactly as the class mean was.
    EXPECT_NEAR(answer.distances[0], 0.0, 1e-9);
    EXPECT_GT(answer.distances[1], answer.distances[0]);
}

TEST(MqdfClassifier, OneClassTemplateAnswersWithItsClassOnly) {
    const fs::path path = TempFile("one.tpl");
    testing::WriteShapeTemplate(path, "NEW:MQDF", {{"\xd2\xbb", Shape::HorizontalBar}});
    OcrClassifierHandle handle;
    ASSERT_TRUE(handle.LoadTemplate(path.string()));
    const Answer answer = Classify(handle, Shape::VerticalBar, 3);
    ASSERT_TRUE(answer.ok);
    // The only class fills the first slot; the other four bytes keep the zeros Classify put there.
    EXPECT_EQ(answer.codes, std::string("\xd2\xbb\0\0\0\0", 6));
    EXPECT_GT(answer.distances[0], 0.0);
    EXPECT_EQ(answer.distances[1], -1.0) << "no second class, no second distance";
}

// The model stored in one element type, its records shifted by an ignored text of some length
// so that they start at any byte address.
struct StoredModel {
    std::string testName;
    int elementType;
    // Length of the '#' text written before the class record; 0 writes no such text.
    int shift;
};

class MqdfStoredModel : public ::testing::TestWithParam<StoredModel> {};

TEST_P(MqdfStoredModel, WeightsAndScalarsShapeTheDiscriminant) {
    // One class with mean zero, one eigenvector along the first axis with weight 3, a = 2 and
    // b = 0.5: g(x) = (|x|^2 + 3 x_0^2) / 2 + 0.5.
    const StoredModel& stored = GetParam();
    const fs::path path = TempFile("scalars-" + stored.testName + ".tpl");
    const TplMatrix x = ShapeFeature(Shape::Cross);
    auto value = [&](int rows, int cols, double first) {
        TplMatrix m(stored.elementType, rows, cols);
        m.SetValue(0, first);
        return m;
    };
    {
        CCmmFileOperatorImp file;
        ASSERT_EQ(file.Open(path.string(), true), 0);
        file.WriteString("NEW:MQDF");
        // Short tags load just as the long ones WriteShapeTemplate writes.
        for (const char* text : {"-N", "LN", "-F", "GRA", "-S", "L2"})
            file.WriteString(text);
        if (stored.shift > 0)
            file.WriteString(std::string(stored.shift, '#'));
        file.WriteString("+x");
        // The mean has 512 rows, the length of the LN + GRA feature, and the eigenvector row has
        // 512 columns to match.
        file.WriteMatrix(value(512, 1, 0.0));
        file.WriteMatrix(value(1, 512, 1.0));
        file.WriteMatrix(value(1, 1, 3.0));
        file.WriteMatrix(value(1, 1, 2.0));
        file.WriteMatrix(value(1, 1, 0.5));
    }
    double squares = 0.0;
    for (std::size_t i = 0; i < x.Count(); ++i)
        squares += x.F64()[i] * x.F64()[i];
    // For example, with |x|^2 = 1 and x_0 = 0.1, g = (1 + 3 * 0.01) / 2 + 0.5 = 1.015.
    const double expected = (squares + 3.0 * x.F64()[0] * x.F64()[0]) / 2.0 + 0.5;
    OcrClassifierHandle handle;
    ASSERT_TRUE(handle.LoadTemplate(path.string()));
    const Answer answer = Classify(handle, Shape::Cross, 1);
    ASSERT_TRUE(answer.ok);
    // A relative tolerance, since g grows with |x|^2; 0, 1, 3, 2 and 0.5 are exact in 32-bit
    // floats, so the same tolerance holds for the Float32 cases.
    EXPECT_NEAR(answer.distances[0], expected, 1e-9 * expected);
}

INSTANTIATE_TEST_SUITE_P(Records, MqdfStoredModel,
                         ::testing::Values(StoredModel{"Doubles", kTplFloat64, 0},
                                           StoredModel{"DoublesAfterAOneByteText", kTplFloat64, 1},
                                           StoredModel{"DoublesAfterATwoByteText", kTplFloat64, 2},
                                           StoredModel{"DoublesAfterAFourByteText", kTplFloat64, 4},
                                           StoredModel{"Floats", kTplFloat32, 0},
                                           StoredModel{"FloatsAfterAOneByteText", kTplFloat32, 1}),
                         [](const ::testing::TestParamInfo<StoredModel>& info) {
                             return info.param.testName;
                         });

// A template whose classes are the bars with one eigenvector each (along the first feature
// axis, weight 0.5), so that the classifier reads each class's eigenvectors when it first
// compares the class.
void WriteBarsWithEigenvectors(const fs::path& path, const std::string& horizontal,
                               const std::string& vertical) {
    CCmmFileOperatorImp file;
    // An ASSERT in a void helper only returns from the helper; the calling test goes on.
    ASSERT_EQ(file.Open(path.string(), true), 0);
    file.WriteString("NEW:MQDF");
    for (const char* text : {"-N", "LN", "-F", "GRA", "-S", "L2"})
        file.WriteString(text);
    for (const auto& [code, shape] :
         {std::pair{horizontal, Shape::HorizontalBar}, {vertical, Shape::VerticalBar}}) {
        const TplMatrix mean = ShapeFeature(shape);
        TplMatrix eigenvector(kTplFloat64, 1, static_cast<int>(mean.Count()));
        eigenvector.F64()[0] = 1.0;
        file.WriteString("+" + code);
        file.WriteMatrix(mean);
        file.WriteMatrix(eigenvector);
        // Eigenvector weight 0.5, then a = 1 and a final 0.
        file.WriteMatrix(Scalar(0.5));
        file.WriteMatrix(Scalar(1.0));
        file.WriteMatrix(Scalar(0.0));
    }
}

// What happens to a loaded template's file, before or after the classifier first compared its
// classes (and so read their eigenvectors).
struct FileChange {
    std::string testName;
    bool classifiedBefore;
    // Applied to the template's path after loading and before the classification that is checked.
    void (*change)(const fs::path& path);
    // Whether that classification is expected to succeed.
    bool stillAnswers;
};

class MqdfChangedFile : public ::testing::TestWithParam<FileChange> {};

TEST_P(MqdfChangedFile, LoadedModelsAnswerOrTheClassificationFails) {
    const FileChange& change = GetParam();
    const fs::path path = TempFile("changed-" + change.testName + ".tpl");
    WriteBarsWithEigenvectors(path, "h", "v");
    OcrClassifierHandle handle;
    ASSERT_TRUE(handle.LoadTemplate(path.string()));
    if (change.classifiedBefore) {
        // A first classification, so that the eigenvectors are read before the file changes.
        ASSERT_EQ(Classify(handle, Shape::VerticalBar, 1).codes, std::string("v\0", 2));
    }
    change.change(path);
    const Answer answer = Classify(handle, Shape::VerticalBar, 2);
    EXPECT_EQ(answer.ok, change.stillAnswers);
    if (change.stillAnswers) {
        // "v" nearest, then "h": the loaded model's codes, not "V" and "H" from a file renamed
        // over it.
        EXPECT_EQ(answer.codes, std::string("v\0h\0", 4)) << "the models of the loaded file";
    }
    // Removing a path that is already gone, as in the Delete case, just returns false.
    fs::remove(path);
}

void RenameAnotherTemplateOver(const fs::path& path) {
    const fs::path other = path.string() + ".other";
    // The other template is written complete and then renamed over the path, so the path always
    // names a whole file.
    WriteBarsWithEigenvectors(other, "H", "V");
    fs::rename(other, path);
}

void Delete(const fs::path& path) {
    fs::remove(path);
}

// Copied over in place: the file is cut short and rewritten under the loaded classifier.
void CutShortInPlace(const fs::path& path) {
    // Truncates the same file and writes one byte. Before first use the classification then fails;
    // after first use the eigenvectors are already read and it still answers.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "x";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, MqdfChangedFile,
    ::testing::Values(FileChange{"RenamedOverBeforeFirstUse", false, RenameAnotherTemplateOver,
                                 true},
                      FileChange{"DeletedBeforeFirstUse", false, Delete, true},
                      FileChange{"CutShortInPlaceBeforeFirstUse", false, CutShortInPlace, false},
                      FileChange{"CutShortInPlaceAfterFirstUse", true, CutShortInPlace, true}),
    [](const ::testing::TestParamInfo<FileChange>& info) { return info.param.testName; });

TEST(MqdfClassifier, ThreadsClassifyingAtOnceAgree) {
    const fs::path path = TempFile("threads.tpl");
    WriteBarsWithEigenvectors(path, "h", "v");
    OcrClassifierHandle handle;
    ASSERT_TRUE(handle.LoadTemplate(path.string()));
    constexpr int kThreads = 4;
    std::vector<std::string> answers(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Each thread appends only to its own string, so the test needs no lock; even threads ask
        // for the vertical bar, odd ones for the horizontal bar.
        threads.emplace_back([&handle, &answers, t] {
            const Shape shape = t % 2 == 0 ? Shape::VerticalBar : Shape::HorizontalBar;
            for (int round = 0; round < 20; ++round)
                answers[t] += Classify(handle, shape, 2).codes;
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    std::string vertical, horizontal;
    for (int round = 0; round < 20; ++round) {
        // Twenty copies of the two-candidate answer for each shape.
        vertical += std::string("v\0h\0", 4);
        horizontal += std::string("h\0v\0", 4);
    }
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(answers[t], t % 2 == 0 ? vertical : horizontal) << "thread " << t;
}

TEST(MqdfClassifier, AllZeroImageIsRefusedWithoutTouchingTheBuffers) {
    const fs::path path = TempFile("zero.tpl");
    testing::WriteShapeTemplate(path, "NEW:MQDF", {{"a", Shape::HorizontalBar}});
    OcrClassifierHandle handle;
    ASSERT_TRUE(handle.LoadTemplate(path.string()));
    // 400 zero bytes make a blank 20 x 20 image.
    const std::vector<std::uint8_t> blank(400, 0);
    // Sentinel values that any write by Recognize would change.
    char codes[3] = {'?', '?', '?'};
    double distance = 42.0;
    EXPECT_FALSE(handle.Recognize(blank.data(), 20, 20, codes, 1, &distance));
    EXPECT_EQ(std::string(codes, 3), "???");
    EXPECT_EQ(distance, 42.0);
}

TEST(MqdfClassifier, ClassBeforeTheKindRecordFailsTheLoad) {
    const fs::path path = TempFile("early-class.tpl");
    {
        CCmmFileOperatorImp file;
        ASSERT_EQ(file.Open(path.string(), true), 0);
        file.WriteString("-N");
        file.WriteString("LN");
        // A complete class record written after "-N" and "LN" but before the kind text.
        WriteClass(file, "a", ShapeFeature(Shape::Cross));
        file.WriteString("NEW:MQDF");
        file.Close();
    }
    OcrClassifierHandle handle;
    EXPECT_FALSE(handle.LoadTemplate(path.string())) << "first record is no kind";
    // Loading through COCRMQDF directly is refused too, not only through the handle.
    COCRMQDF direct;
    EXPECT_FALSE(direct.Load(path.string()));
}

TEST(MqdfClassifier, EveryCutInsideARecordFailsTheLoad) {
    const fs::path path = TempFile("whole.tpl");
    WriteBarsWithEigenvectors(path, "a", "b");
    const std::vector<char> whole = ReadBytes(path);
    // Record boundaries, where a shorter file is still a complete (smaller) template.
    std::vector<std::size_t> boundaries;
    {
        std::size_t offset = 0;
        // Walks the records: each is a 12-byte header plus rows times cols elements, whose size
        // the type picks as one, eight or four bytes.
        while (offset + 12 <= whole.size()) {
            boundaries.push_back(offset);
            std::int32_t header[3];
            std::memcpy(header, whole.data() + offset, sizeof header);
            const int size = header[2] == 1 ? 1 : (header[2] == 5 ? 8 : 4);
            offset += 12 + static_cast<std::size_t>(header[0]) * header[1] * size;
        }
        // The walk ends exactly at the end of the file, so the list of boundaries is complete.
        ASSERT_EQ(offset, whole.size());
    }
    const fs::path cut = TempFile("cut.tpl");
    int refused = 0;
    // A step of 13 tries lengths 1, 14, 27 and so on, and skips any that fall on a boundary.
    for (std::size_t length = 1; length < whole.size(); length += 13) {
        if (std::find(boundaries.begin(), boundaries.end(), length) != boundaries.end())
            continue;
        WriteBytes(cut, std::vector<char>(whole.begin(), whole.begin() + length));
        OcrClassifierHandle handle;
        EXPECT_FALSE(handle.LoadTemplate(cut.string())) << "cut at " << length;
        // A refused load leaves the handle unloaded.
        EXPECT_FALSE(handle.Loaded());
        ++refused;
    }
    // With two 512-value classes the file is over 16000 bytes long, so more than 50 cut lengths
    // are tried.
    EXPECT_GT(refused, 50);
}

TEST(MqdfClassifier, ModelPartsThatDoNotFitFailTheLoad) {
    const fs::path path = TempFile("misfit.tpl");
    {
        CCmmFileOperatorImp file;
        ASSERT_EQ(file.Open(path.string(), true), 0);
        file.WriteString("NEW:MQDF");
        file.WriteString("+a");
        file.WriteMatrix(TplMatrix(kTplFloat64, 512, 1));
        // Eigenvectors of 100 values do not fit a mean of 512, even though the 1 x 2 weights match
        // their count of two.
        file.WriteMatrix(TplMatrix(kTplFloat64, 2, 100));  // two eigenvectors of the wrong size
        file.WriteMatrix(TplMatrix(kTplFloat64, 1, 2));
        file.WriteMatrix(Scalar(1.0));
        file.WriteMatrix(Scalar(0.0));
    }
    OcrClassifierHandle handle;
    EXPECT_FALSE(handle.LoadTemplate(path.string()));
}

TEST(OcrClassifierHandle, UnknownKindAndNonTextFirstRecordFail) {
    const fs::path path = TempFile("kind.tpl");
    // Two files: one whose first record is an unknown kind text, one whose first record is a
    // matrix.
    for (const bool text : {true, false}) {
        {
            CCmmFileOperatorImp file;
            ASSERT_EQ(file.Open(path.string(), true), 0);
            if (text)
                file.WriteString("OLD:MQDF");
            else
                file.WriteMatrix(Scalar(1.0));
        }
        OcrClassifierHandle handle;
        EXPECT_FALSE(handle.LoadTemplate(path.string()));
        // Recognize on a handle whose load failed returns false.
        EXPECT_FALSE(Classify(handle, Shape::Cross, 1).ok);
    }
}

TEST(MultiTemplateClassifier, OneNearestPrototypeOverAllTemplatesTogether) {
    // Two templates of the same features: the vertical bar's own prototype is in the second.
    const fs::path path = TempFile("multi.tpl");
    {
        CCmmFileOperatorImp file;
        ASSERT_EQ(file.Open(path.string(), true), 0);
        // Each template is "NEW", the three names, an ignored text, then code and prototype pairs
        // with no "+" prefix and no tags; the first holds h1 and c1, the second v1 and c1.
        for (const auto& [code, bar] :
             {std::pair{"h1", Shape::HorizontalBar}, {"v1", Shape::VerticalBar}}) {
            file.WriteString("NEW");
            file.WriteString("LN");
            file.WriteString("GRA");
            file.WriteString("L2");
            file.WriteString("ignored record");
            file.WriteString(code);
            file.WriteMatrix(ShapeFeature(bar));
            file.WriteString("c1");
            file.WriteMatrix(ShapeFeature(Shape::Cross));
        }
    }
    OcrClassifierHandle handle;
    ASSERT_TRUE(handle.LoadTemplate(path.string()));
    const Answer one = Classify(handle, Shape::VerticalBar, 1);
    ASSERT_TRUE(one.ok);
    // With one candidate the two code bytes are exactly "v1".
    EXPECT_EQ(one.codes, "v1");
    EXPECT_NEAR(one.distances[0], 0.0, 1e-9);
    // Both templates hold "c1": it appears once, with the smaller of its distances.
    const Answer three = Classify(handle, Shape::Cross, 3);
    ASSERT_TRUE(three.ok);
    // c1 comes first, and neither of the two later slots repeats it.
    EXPECT_EQ(three.codes.substr(0, 2), "c1");
    EXPECT_NE(three.codes.substr(2, 2), "c1");
    EXPECT_NE(three.codes.substr(4, 2), "c1");
}

}  // namespace
}  // namespace lumigrab::ocr
