// The remote camera's stream parser: parts come out whole however the bytes are cut into
// receives, and data it cannot use is dropped without stopping the stream.
#include "camera/http/MultipartReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumigrab {
namespace {

const std::string kSeparator(MultipartReader::kSeparator);
const std::string kHead =
    "HTTP/1.1 200 OK\r\nContent-Type: multipart/x-mixed-replace;"
    "boundary=boundarydonotcross\r\n\r\n--boundarydonotcross\r\n";

std::string Part(const std::string& body, const std::string& length) {
    return "Content-Type: image/jpeg\r\nContent-Length: " + length +
           "\r\nX-Timestamp: 1.0\r\n\r\n" + body + kSeparator;
}
std::string Part(const std::string& body) {
    return Part(body, std::to_string(body.size()));
}

// Feeds the text in receives of `piece` bytes; the bodies of the parts that came out.
std::vector<std::string> Parts(MultipartReader& reader, const std::string& stream,
                               std::size_t piece) {
    std::vector<std::string> bodies;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
        const std::string chunk = stream.substr(at, piece);
        reader.Feed(reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size(),
                    [&](const uint8_t* body, std::size_t length) {
                        bodies.emplace_back(reinterpret_cast<const char*>(body), length);
                    });
    }
    return bodies;
}

std::vector<std::string> Parts(const std::string& stream, std::size_t piece) {
    MultipartReader reader;
    return Parts(reader, stream, piece);
}

struct Cut {
    const char* name;
    std::size_t piece;
};

class StreamCuts : public ::testing::TestWithParam<Cut> {};

TEST_P(StreamCuts, EveryPartComesOutWhole) {
    const std::string stream =
        kHead + Part("first-frame") + Part(std::string(3000, 'x')) + Part("third\r\n--boundary");
    const std::vector<std::string> expected = {"first-frame", std::string(3000, 'x'),
                                               "third\r\n--boundary"};
    EXPECT_EQ(Parts(stream, GetParam().piece), expected);
}

INSTANTIATE_TEST_SUITE_P(Receives, StreamCuts,
                         ::testing::Values(Cut{"OneReceive", 1u << 20}, Cut{"ByteByByte", 1},
                                           Cut{"SevenBytes", 7}, Cut{"SplitSeparators", 13}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MultipartReader, SeparatorSplitAcrossTwoReceivesCompletesWithTheSecond) {
    MultipartReader reader;
    const std::string stream = kHead + Part("frame");
    const std::size_t cut = stream.size() - 10;  // inside the closing separator
    EXPECT_TRUE(Parts(reader, stream.substr(0, cut), stream.size()).empty());
    EXPECT_EQ(Parts(reader, stream.substr(cut), stream.size()), std::vector<std::string>{"frame"});
}

TEST(MultipartReader, ResponseHeadWithoutSeparatorIsSkipped) {
    // Bytes before the first separator never count, even when they look like a part.
    const std::string stream =
        "HTTP/1.1 200 OK\r\n" + Part("ghost").substr(0, 20) + kSeparator + Part("real");
    EXPECT_EQ(Parts(stream, 5), std::vector<std::string>{"real"});
}

struct BadPart {
    const char* name;
    std::string part;
};

class UnusableParts : public ::testing::TestWithParam<BadPart> {};

TEST_P(UnusableParts, AreDroppedAndTheStreamGoesOn) {
    // The bad part clears what the reader holds; the parts of the receives after it come out.
    for (const std::size_t piece : {std::size_t{1} << 20, std::size_t{1000}}) {
        MultipartReader reader;
        EXPECT_TRUE(Parts(reader, kHead + GetParam().part, piece).empty()) << piece;
        EXPECT_EQ(Parts(reader, Part("after-1") + Part("after-2"), piece),
                  (std::vector<std::string>{"after-1", "after-2"}))
            << piece;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Garbage, UnusableParts,
    ::testing::Values(BadPart{"ZeroLength", Part("", "0")},
                      BadPart{"NoLength", "Content-Type: image/jpeg\r\n\r\nbody" + kSeparator},
                      BadPart{"HugeLength", Part("body", "99999999999999999999999")},
                      BadPart{"LengthTooShort", Part("longer body", "3")},
                      BadPart{"NoHeaderAtAll", std::string(70000, 'g') + kSeparator},
                      BadPart{"LargerThanTheBuffer",
                              Part(std::string(MultipartReader::kCapacity + 10, 'j'))}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MultipartReader, NeverHoldsMoreThanItsCapacity) {
    MultipartReader reader;
    // A part announcing nearly the whole buffer, then far more bytes than fit.
    const std::string head = kHead + "Content-Type: image/jpeg\r\nContent-Length: 4194000\r\n\r\n";
    Parts(reader, head, head.size());
    const std::string filler(1 << 20, 'f');
    for (int i = 0; i < 6; ++i) {
        Parts(reader, filler, filler.size());
        EXPECT_LT(reader.Held(), MultipartReader::kCapacity);
    }
}

}  // namespace
}  // namespace lumigrab
