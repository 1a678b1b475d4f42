// The camera server's JSON replies and the base64 pictures inside them.
#include "camera/http/Base64.h"
#include "camera/http/CameraServerJson.h"

#include <gtest/gtest.h>

#include <string>

namespace lumigrab {
namespace {

using Sizes = std::vector<cv::Size>;

// ParseResolutionReply splits the resolution text at '|' and each piece at 'x', and keeps the
// server's order, so the first size in the text comes first in the result.
TEST(ResolutionReply, ListsEachWidthByHeightInOrder) {
    EXPECT_EQ(ParseResolutionReply(R"({"code":"0","resolution":"1280x720|1920x1080"})"),
              (Sizes{{1280, 720}, {1920, 1080}}));
}

// Pieces with a side missing, with no 'x', or with a zero side are dropped one by one and do not
// fail the reply. Of the five pieces here, only 640x480 is kept.
TEST(ResolutionReply, SkipsPiecesThatAreNoSize) {
    EXPECT_EQ(ParseResolutionReply(R"({"code":"0","resolution":"x720|640x480|wide|0x5|7x"})"),
              (Sizes{{640, 480}}));
}

// The name becomes the test's suffix through the generator lambdas, so it may hold only letters,
// digits and underscores.
struct FailedReply {
    const char* name;
    const char* body;
};

class RefusedResolutionReplies : public ::testing::TestWithParam<FailedReply> {};

// Each body must make the parser report failure. The cases are a code other than the text "0", a
// code given as a JSON number, a missing code, a resolution that is not text, broken JSON, a
// non-object and an empty body.
TEST_P(RefusedResolutionReplies, FailTheQuery) {
    EXPECT_FALSE(ParseResolutionReply(GetParam().body));
}

INSTANTIATE_TEST_SUITE_P(
    Replies, RefusedResolutionReplies,
    ::testing::Values(FailedReply{"CodeOne", R"({"code":"1","resolution":"1280x720"})"},
                      FailedReply{"CodeNotANumber", R"({"code":"zero","resolution":"1x1"})"},
                      FailedReply{"CodeAsJsonNumber", R"({"code":0,"resolution":"1x1"})"},
                      FailedReply{"NoCode", R"({"resolution":"1280x720"})"},
                      FailedReply{"ResolutionNotText", R"({"code":"0","resolution":5})"},
                      FailedReply{"InvalidJson", R"({"code":"0","resolution":"1x1")"},
                      FailedReply{"NotAnObject", R"(["1280x720"])"}, FailedReply{"Empty", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The image's base64 text comes back as it was sent, without decoding. DecodeBase64 is a separate
// step.
TEST(GrabImageReply, GivesTheOneImage) {
    EXPECT_EQ(ParseGrabImageReply(R"({"code":"0","images":[{"base64":"QUJD"}]})"), "QUJD");
}

class RefusedGrabReplies : public ::testing::TestWithParam<FailedReply> {};

// Only a reply with exactly one image object is accepted. Two images or none fail, and so do a
// non-zero code, a bare string in place of the object and a base64 field that is a number.
TEST_P(RefusedGrabReplies, GiveNoImage) {
    EXPECT_FALSE(ParseGrabImageReply(GetParam().body));
}

INSTANTIATE_TEST_SUITE_P(
    Replies, RefusedGrabReplies,
    ::testing::Values(FailedReply{"TwoImages",
                                  R"({"code":"0","images":[{"base64":"QQ=="},{"base64":"QQ=="}]})"},
                      FailedReply{"NoImages", R"({"code":"0","images":[]})"},
                      FailedReply{"CodeOne", R"({"code":"1","images":[{"base64":"QQ=="}]})"},
                      FailedReply{"ImageNotAnObject", R"({"code":"0","images":["QQ=="]})"},
                      FailedReply{"Base64NotText", R"({"code":"0","images":[{"base64":12}]})"}),
    [](const auto& info) { return std::string(info.param.name); });

// The bodies are compared as exact text, spacing included, so the builders must keep every byte.
// For example, GrabImageBody(0, 90) puts three spaces before image_process_info.
TEST(Requests, BodiesAreTheProtocolsTexts) {
    EXPECT_EQ(ResolutionQueryBody(1), R"({"type": "resolution","camidx":"1"})");
    EXPECT_EQ(SetResolutionBody(640, 480, 2),
              R"({"resolution": {"width":"640","height":"480"},"camidx":"2"})");
    EXPECT_EQ(GrabImageBody(0, 90), R"({"camidx":"0",   "image_process_info": {"rotate": "90"}})");
}

// The server-side readers and reply builders must accept exactly what the client side builds, so a
// format change on either side breaks these pairs. Text that is not JSON gives no camera index.
TEST(Requests, ServerReadsWhatTheClientSends) {
    EXPECT_EQ(RequestCameraIndex(ResolutionQueryBody(2)), 2);
    EXPECT_EQ(RequestResolution(SetResolutionBody(640, 480, 0)), cv::Size(640, 480));
    EXPECT_EQ(RequestRotation(GrabImageBody(1, 270)), 270);
    EXPECT_EQ(ParseResolutionReply(ResolutionReply({{640, 480}, {8, 6}})),
              (Sizes{{640, 480}, {8, 6}}));
    EXPECT_EQ(ParseGrabImageReply(GrabImageReply("QUJD")), "QUJD");
    EXPECT_FALSE(RequestCameraIndex("{not json"));
}

// Characters outside the alphabet (CR, LF, '*') are skipped rather than refused. Three characters
// decode to two bytes without padding, and text with no alphabet characters decodes to nothing.
TEST(Base64, SkipsCharactersOutsideTheAlphabet) {
    const std::vector<uint8_t> abc = {'A', 'B', 'C'};
    EXPECT_EQ(DecodeBase64("QU\r\nJ*D"), abc);
    EXPECT_EQ(DecodeBase64("QUI"), (std::vector<uint8_t>{'A', 'B'}));
    EXPECT_TRUE(DecodeBase64("#!").empty());
}

TEST(Base64, RoundTripsEveryLength) {
    std::vector<uint8_t> bytes;
    // Lengths 0 to 7 hit every remainder modulo 3 at least twice, so every padding form is
    // checked.
    for (int length = 0; length < 8; ++length) {
        const std::string text = EncodeBase64(bytes.data(), bytes.size());
        std::vector<uint8_t> back = DecodeBase64(text);
        back.resize(bytes.size());  // '=' decodes as zero bits: the padding's bytes follow
        EXPECT_EQ(back, bytes) << length;
        // The bytes start at 0xF0 so that high bits are set in every encoded group.
        bytes.push_back(static_cast<uint8_t>(0xF0 + length));
    }
}

}  // namespace
}  // namespace lumigrab
