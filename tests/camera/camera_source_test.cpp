/*
 * Tests how camera source texts turn into CameraSource records and how OpenCamera opens them.
 * ParseCameraSource either yields a complete record or nothing, and the table cases list both the
 * accepted forms and the refused ones. OpenCamera is checked in two ways: with a factory that can
 * build only virtual and image-file sources, to see the status and error text it returns, and with
 * its default factory for the demo camera.
 */
#include "camera/CameraSource.h"

#include "camera/ImageFileCamera.h"

#include <gtest/gtest.h>

namespace lumigrab {
namespace {

// Hex ids keep the case they were written in, a USB id without a third part gets 0, and a file
// path may hold spaces.
TEST(CameraSource, ParsesEveryForm) {
    const struct {
        const char* text;
        CameraSource expected;
    } cases[] = {
        {"demo", {kSourceKindVirtual, "", "", "", 0}},
        {"file:/tmp/pages", {kSourceKindImageFile, "", "", "/tmp/pages", 0}},
        {"file:relative/photo 1.jpg", {kSourceKindImageFile, "", "", "relative/photo 1.jpg", 0}},
        {"http://192.168.1.20:38088/1", {kSourceKindHttp, "192.168.1.20:38088", "1", "", 1}},
        {"/dev/video2", {kSourceKindUsb, "", "", "/dev/video2", 0}},
        {"046d:0825", {kSourceKindUsb, "046d", "0825", "", 0}},
        {"046D:0825:3", {kSourceKindUsb, "046D", "0825", "", 3}},
    };
    for (const auto& c : cases) {
        const std::optional<CameraSource> parsed = ParseCameraSource(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(*parsed, c.expected) << c.text;
    }
}

// The kind words are case-sensitive, an http source needs a numeric port below 65536 and a
// non-negative path number, a USB id needs exactly four hex digits on each side and a non-negative
// index, and a /dev/video path needs digits.
TEST(CameraSource, RefusesMalformedTexts) {
    for (const char* text : {"",
                             "Demo",
                             "demo:",
                             "file:",
                             "http://host/1",
                             "http://host:port/1",
                             "http://:80/1",
                             "http://host:80",
                             "http://host:99999/0",
                             "http://host:80/-1",
                             "/dev/video",
                             "/dev/videoX",
                             "/dev/video-1",
                             "46d:0825",
                             "046d:825",
                             "046d:08251",
                             "046d:0825:",
                             "046d:0825:x",
                             "046d:0825:-2",
                             "zzzz:0825",
                             "046d"}) {
        EXPECT_FALSE(ParseCameraSource(text).has_value()) << text;
    }
}

// Every failure leaves the facade null and puts a status and a readable reason in the result; a
// text that does not parse and a kind the factory refuses both end in E_FAIL.
TEST(CameraSource, OpenExplainsFailures) {
    const struct {
        const char* text;
        HRESULT status;
        const char* errorPart;
    } cases[] = {
        {"nonsense", E_FAIL, "not a camera source"},
        {"file:/no/such/folder", CImageFileCamera::kPathNotFound, "no such file or folder"},
        {"/dev/video0", E_FAIL, "not supported"},
    };
    // Sources of the kinds this build cannot drive are refused whatever the build has.
    const FrameSourceFactory ownKindsOnly = [](int kind) {
        return kind == kSourceKindVirtual || kind == kSourceKindImageFile ? CreateFrameSource(kind)
                                                                          : nullptr;
    };
    for (const auto& c : cases) {
        // The second argument is left null; only the factory differs from a plain OpenCamera call.
        const OpenedCamera opened = OpenCamera(c.text, nullptr, ownKindsOnly);
        EXPECT_EQ(opened.facade, nullptr) << c.text;
        EXPECT_EQ(opened.status, c.status) << c.text;
        EXPECT_NE(opened.error.find(c.errorPart), std::string::npos) << opened.error;
    }
}

// Opening builds the facade and its preview but does not start the main source, which stays in
// kSourceSetUp.
TEST(CameraSource, OpensTheVirtualCamera) {
    const OpenedCamera opened = OpenCamera("demo");
    ASSERT_NE(opened.facade, nullptr) << opened.error;
    EXPECT_EQ(opened.status, S_OK);
    EXPECT_TRUE(opened.error.empty());
    EXPECT_EQ(opened.facade->SourceKind(), kSourceKindVirtual);
    EXPECT_NE(opened.facade->Preview(), nullptr);
    EXPECT_EQ(opened.facade->MainSource()->GetState(), kSourceSetUp) << "not running yet";
}

}  // namespace
}  // namespace lumigrab
