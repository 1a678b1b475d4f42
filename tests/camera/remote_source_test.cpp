// The remote camera source against a scripted camera server on loopback: the requests it
// sends, the frames it hands to the preview, and how it copes with servers that misbehave.
#include "camera/http/TcpRemoteData.h"

#include "camera/CameraSource.h"
#include "camera/DecodedSlot.h"
#include "camera/JpegTestSupport.h"
#include "camera/ScriptedServer.h"
#include "camera/frame/FrameSlot.h"
#include "camera/http/Base64.h"
#include "camera/http/CameraServerJson.h"
#include "camera/http/HttpTrace.h"
#include "camera/http/RemoteAddress.h"
#include "util/TraceLogFolder.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <unistd.h>
#include <fstream>

#include <filesystem>
#include <future>
#include <sstream>

namespace lumigrab {
namespace {

using test::ScriptedRequest;
using test::ScriptedServer;
using namespace std::chrono_literals;

// This bounds each wait for a slot picture and each polling loop. Passing tests finish far sooner.
constexpr auto kBound = 20s;

// Test processes run side by side and each empties the trace when it writes its first line:
// every process of this program traces into a folder of its own.
const bool kPrivateTraceFolder = [] {
    // The folder is created before TMPDIR points at it. The lambda runs during static
    // initialisation, before any test.
    const std::filesystem::path folder =
        TraceLogFolder() / ("remote-source-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The result is kept and not asserted here, so a failing setenv fails only the trace test,
    // which checks this flag.
    return ::setenv("TMPDIR", folder.c_str(), 1) == 0;
}();
// The boundary named in the header must match the separator that StreamPart appends, or the reader
// finds no parts.
const std::string kStreamHead =
    "HTTP/1.1 200 OK\r\nContent-Type: multipart/x-mixed-replace;boundary=boundarydonotcross"
    "\r\n\r\n--boundarydonotcross\r\n";

// The picture is 64 by 48 pixels, with a light square on a flat coloured background, so another
// picture differs from it almost everywhere.
cv::Mat TestPicture() {
    cv::Mat picture(48, 64, CV_8UC3, cv::Scalar(30, 160, 220));
    cv::rectangle(picture, {8, 8, 20, 20}, cv::Scalar(250, 250, 250), cv::FILLED);
    return picture;
}

// The encoded bytes are kept in a std::string so they can be spliced into stream text and into
// base64.
std::string JpegText(const cv::Mat& picture) {
    const std::vector<uint8_t> jpeg = testing::Jpeg(picture);
    return std::string(jpeg.begin(), jpeg.end());
}

// Content-Length carries the exact JPEG size, and the trailing CRLF plus separator ends the part.
std::string StreamPart(const std::string& jpeg) {
    return "Content-Type: image/jpeg\r\nContent-Length: " + std::to_string(jpeg.size()) +
           "\r\n\r\n" + jpeg + "\r\n--boundarydonotcross\r\n";
}

// What the scripted camera answers; tests change the parts they need.
struct CameraScript {
    // Two sizes, so CountResolutions gives 2, index 1 is 32x24 and index 2 is out of range.
    std::string resolutionReply = R"({"code":"0","resolution":"64x48|32x24"})";
    // When empty, the constructor fills it with a reply that carries the test picture.
    std::string grabReply;
    // Frames sent on a stream before the server closes it; -1: until the client goes.
    int streamFrames = -1;
    // Bytes of the first frame sent before the server closes (a part cut short); -1: none.
    int cutAfter = -1;
};

// The default script with one change.
template <typename Change>
CameraScript Script(Change change) {
    CameraScript script;
    change(script);
    return script;
}

class ScriptedCamera {
public:
    // Members are built in declaration order, so script_ and jpeg_ exist before server_ starts
    // with a handler that reads them. A non-zero port reopens a known port, as the
    // unreachable-server test does.
    explicit ScriptedCamera(CameraScript script = {}, int port = 0)
        : script_(std::move(script)),
          jpeg_(JpegText(TestPicture())),
          server_([this](int socket, const ScriptedRequest& request,
                         const std::atomic<bool>& stopping) { Answer(socket, request, stopping); },
                  port) {
        // Only an empty reply is replaced, so a test's bad reply stays exactly as written.
        if (script_.grabReply.empty()) {
            script_.grabReply = GrabImageReply(
                EncodeBase64(reinterpret_cast<const uint8_t*>(jpeg_.data()), jpeg_.size()));
        }
    }

    ScriptedServer& Server() { return server_; }
    std::string Address() const { return server_.Address(); }

private:
    // The handler dispatches on the request line's prefix. A set request always gets code 0, and
    // any other request gets no answer.
    void Answer(int socket, const ScriptedRequest& request, const std::atomic<bool>& stopping) {
        if (request.head.starts_with("POST /param=get"))
            ScriptedServer::Send(socket, ScriptedServer::Reply(script_.resolutionReply));
        else if (request.head.starts_with("POST /param=set"))
            ScriptedServer::Send(socket, ScriptedServer::Reply(CodeReply(0)));
        else if (request.head.starts_with("POST /video=grabimage"))
            ScriptedServer::Send(socket, ScriptedServer::Reply(script_.grabReply));
        else if (request.head.starts_with("GET "))
            Stream(socket, stopping);
    }

    void Stream(int socket, const std::atomic<bool>& stopping) {
        if (!ScriptedServer::Send(socket, kStreamHead))
            return;
        // It sends only the first cutAfter bytes of one part and returns, so the connection ends
        // inside a part.
        if (script_.cutAfter >= 0) {
            ScriptedServer::Send(socket, StreamPart(jpeg_).substr(0, script_.cutAfter));
            return;
        }
        // With -1, sent never equals streamFrames, so parts go out until the server stops or a
        // send fails. The 5 ms pause paces the frames.
        for (int sent = 0; !stopping && sent != script_.streamFrames; ++sent) {
            if (!ScriptedServer::Send(socket, StreamPart(jpeg_)))
                return;
            std::this_thread::sleep_for(5ms);
        }
    }

    CameraScript script_;
    std::string jpeg_;
    ScriptedServer server_;
};

cv::Mat NextSlotPicture(FrameSlot& slot) {
    return test::NextDecodedPicture(slot, kBound);
}

// The L1 norm sums absolute differences over all three channels, and dividing by the pixel count
// gives a mean per pixel. A picture that is off by 4 in every channel scores 12 and fails.
bool LooksLikeTestPicture(const cv::Mat& picture) {
    if (picture.size() != TestPicture().size())
        return false;
    // JPEG blurs the square's edges a little; another picture differs everywhere.
    return cv::norm(picture, TestPicture(), cv::NORM_L1) / static_cast<double>(picture.total()) <
           12;
}

// Stops the source on another thread; false when Stop has not returned within the bound.
bool StopsWithin(CTcpRemoteData& source, std::chrono::seconds bound) {
    // wait_for is ready only when Stop finished within the bound. get then gives Stop's own
    // result.
    auto stopped = std::async(std::launch::async, [&] { return source.Stop(); });
    return stopped.wait_for(bound) == std::future_status::ready && stopped.get();
}

struct AddressCase {
    const char* name;
    const char* text;
    ServerAddress expected;
};

class AddressTexts : public ::testing::TestWithParam<AddressCase> {};

TEST_P(AddressTexts, NameHostAndPort) {
    EXPECT_EQ(ParseServerAddress(GetParam().text, 1234), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, AddressTexts,
    ::testing::Values(AddressCase{"DottedWithPort", "192.168.1.10:8080", {"192.168.1.10", 8080}},
                      AddressCase{"Empty", "", {"127.0.0.1", 38088}},
                      AddressCase{"HostNameWithoutPort", "camera.local", {"camera.local", 1234}},
                      AddressCase{"HostNameWithPort", "localhost:9", {"localhost", 9}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AddressTexts, WithoutUsablePortAreRefused) {
    // Refused are a missing port, zero, a port above 65535, trailing characters and an empty host.
    for (const char* text : {"host:", "host:0", "host:70000", "host:80x", ":80"})
        EXPECT_FALSE(ParseServerAddress(text, 1234)) << text;
}

TEST(CameraIndexTexts, OnlyTheFourKnownOnesSelectACamera) {
    EXPECT_EQ(ParseCameraIndexText("0"), 0);
    EXPECT_EQ(ParseCameraIndexText("2"), 2);
    EXPECT_EQ(ParseCameraIndexText("10"), kSignatureStreamIndex);
    // "10" maps to kSignatureStreamIndex, while a leading zero, a space, a sign or an index of 3
    // selects nothing.
    for (const char* text : {"3", "01", " 1", "", "-1", "1x"})
        EXPECT_FALSE(ParseCameraIndexText(text)) << text;
}

// The state goes from set up to running and back to set up after Stop. The source sends the
// resolution query and then the stream GET, with the camera index in both.
TEST(RemoteSource, StreamsTheChosenCameraIntoTheSlot) {
    ScriptedCamera camera;
    CTcpRemoteData source;
    FrameSlot slot;
    source.SetFrameSlot(&slot);
    ASSERT_EQ(source.SetupVideo(camera.Address(), "1", {}, {}, false, 0), S_OK);
    EXPECT_EQ(source.GetState(), kSourceSetUp);
    ASSERT_TRUE(source.Run());
    EXPECT_EQ(source.GetState(), kSourceRunning);
    EXPECT_TRUE(LooksLikeTestPicture(NextSlotPicture(slot)));
    EXPECT_TRUE(LooksLikeTestPicture(NextSlotPicture(slot)));
    EXPECT_TRUE(source.Stop());
    EXPECT_EQ(source.GetState(), kSourceSetUp);

    const std::vector<ScriptedRequest> requests = camera.Server().Requests();
    // Exactly two requests, because no resolution was set before set-up. Compare the test where
    // one was set.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].head.starts_with("POST /param=get HTTP/1.1\r\n"));
    EXPECT_EQ(requests[0].body, R"({"type": "resolution","camidx":"1"})");
    // The whole GET head is compared, so header order and text must stay exactly as the source
    // sends them.
    EXPECT_EQ(requests[1].head + "\r\n\r\n",
              "GET /video=stream&camidx=1 HTTP/1.1\r\nAccept: image/webp, image/*, */*\r\n"
              "Accept-Language: zh-cn\r\nUser-Agent: Tamsel's Browser <0.1>\r\n"
              "Connection: Keep-Alive\r\n\r\n");
}

TEST(RemoteSource, HostNamesWorkLikeAddresses) {
    ScriptedCamera camera;
    CTcpRemoteData source;
    const std::string address = "localhost:" + std::to_string(camera.Server().Port());
    EXPECT_EQ(source.SetupVideo(address, "0", {}, {}, false, 0), S_OK);
    // The host name resolves to the loopback server, and the default reply's two sizes are
    // counted.
    EXPECT_EQ(source.CountResolutions(), 2);
}

TEST(RemoteSource, UnknownCameraIndexFailsWithoutAsking) {
    ScriptedCamera camera;
    CTcpRemoteData source;
    // Index "3" is refused before any connection, so the server sees no request and Run fails.
    EXPECT_EQ(source.SetupVideo(camera.Address(), "3", {}, {}, false, 0), E_FAIL);
    EXPECT_FALSE(source.Run());
    EXPECT_TRUE(camera.Server().Requests().empty());
}

// The signature index uses GET /sign=stream and skips the resolution query, leaving one request.
TEST(RemoteSource, SignatureStreamAsksNoResolution) {
    ScriptedCamera camera;
    CTcpRemoteData source;
    FrameSlot slot;
    source.SetFrameSlot(&slot);
    ASSERT_EQ(source.SetupVideo(camera.Address(), "10", {}, {}, false, 0), S_OK);
    ASSERT_TRUE(source.Run());
    EXPECT_FALSE(NextSlotPicture(slot).empty());
    source.Stop();
    const std::vector<ScriptedRequest> requests = camera.Server().Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].head.starts_with("GET /sign=stream HTTP/1.1\r\n"));
}

TEST(RemoteSource, ReplyCodeOneFailsTheSetUp) {
    ScriptedCamera camera(Script(
        [](CameraScript& s) { s.resolutionReply = R"({"code":"1","resolution":"64x48"})"; }));
    CTcpRemoteData source;
    // Code 1 fails set-up, and CountDevices then reports 0.
    EXPECT_EQ(source.SetupVideo(camera.Address(), "0", {}, {}, false, 0), E_FAIL);
    EXPECT_EQ(source.CountDevices(camera.Address(), "0"), 0);
}

TEST(RemoteSource, ResolutionsAreAskedOnceAndKept) {
    ScriptedCamera camera;
    CTcpRemoteData source;
    ASSERT_EQ(source.SetupVideo(camera.Address(), "0", {}, {}, false, 0), S_OK);
    int width = 0;
    int height = 0;
    // Index 1 gives the reply's second size, 32x24, and index 2 is past the end, so GetResolution
    // returns -1.
    EXPECT_EQ(source.GetResolution(1, width, height), 0);
    EXPECT_EQ(cv::Size(width, height), cv::Size(32, 24));
    EXPECT_EQ(source.GetResolution(2, width, height), -1);
    // CountDevices and GetResolution use the kept list, so the server saw only the one query.
    EXPECT_EQ(source.CountDevices(camera.Address(), "0"), 1);
    EXPECT_EQ(camera.Server().Requests().size(), 1u);
}

TEST(RemoteSource, ResolutionSetBeforeSetUpIsSentByIt) {
    ScriptedCamera camera;
    CTcpRemoteData source;
    // Returning 1 here means the size is stored. Set-up sends it after the query, as the second
    // request.
    EXPECT_EQ(source.SetResolution(32, 24), 1);  // no camera yet: kept
    ASSERT_EQ(source.SetupVideo(camera.Address(), "2", {}, {}, false, 0), S_OK);
    const std::vector<ScriptedRequest> requests = camera.Server().Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[1].head.starts_with("POST /param=set HTTP/1.1\r\n"));
    EXPECT_EQ(requests[1].body, R"({"resolution": {"width":"32","height":"24"},"camidx":"2"})");
}

TEST(RemoteSource, GrabImageDecodesTheOneImageAndSendsTheRotation) {
    ScriptedCamera camera;
    CTcpRemoteData source;
    ASSERT_EQ(source.SetupVideo(camera.Address(), "0", {}, {}, false, 0), S_OK);
    // Rotation set after set-up is carried in the grab body.
    source.SetRotation(90);
    EXPECT_TRUE(LooksLikeTestPicture(source.GrabServerImage()));
    EXPECT_EQ(camera.Server().Requests().back().body,
              R"({"camidx":"0",   "image_process_info": {"rotate": "90"}})");
}

struct BadGrab {
    const char* name;
    std::string reply;
};

class BadGrabReplies : public ::testing::TestWithParam<BadGrab> {};

// Every bad reply yields an empty Mat rather than an error: two images, base64 with no alphabet
// characters, a JPEG start that does not decode, and broken JSON.
TEST_P(BadGrabReplies, GiveAnEmptyImage) {
    ScriptedCamera camera(Script([this](CameraScript& s) { s.grabReply = GetParam().reply; }));
    CTcpRemoteData source;
    ASSERT_EQ(source.SetupVideo(camera.Address(), "0", {}, {}, false, 0), S_OK);
    EXPECT_TRUE(source.GrabServerImage().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Replies, BadGrabReplies,
    ::testing::Values(
        BadGrab{"TwoImages", R"({"code":"0","images":[{"base64":"QQ=="},{"base64":"QQ=="}]})"},
        BadGrab{"Base64Garbage", R"({"code":"0","images":[{"base64":"*#!?"}]})"},
        BadGrab{"JpegThatDoesNotDecode", R"({"code":"0","images":[{"base64":"/9j/4AAQSkZJ"}]})"},
        BadGrab{"InvalidJson", R"({"code":"0","images":[{)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RemoteSource, StopReturnsWhileTheServerSendsNothing) {
    // POSTs get a one-size reply, while the stream GET is held open and sent nothing until the
    // server stops.
    ScriptedServer silent(
        [](int socket, const ScriptedRequest& request, const std::atomic<bool>& stopping) {
            if (request.head.starts_with("POST"))
                ScriptedServer::Send(socket,
                                     ScriptedServer::Reply(R"({"code":"0","resolution":"8x8"})"));
            else
                while (!stopping)
                    std::this_thread::sleep_for(5ms);
        });
    CTcpRemoteData source;
    ASSERT_EQ(source.SetupVideo(silent.Address(), "0", {}, {}, false, 0), S_OK);
    ASSERT_TRUE(source.Run());
    // Let the stream request reach the server, so Stop meets a receive that waits.
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    // The loop waits for the second request, so Stop meets a receive already blocked, bounded by
    // kBound.
    while (silent.Requests().size() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(2ms);
    EXPECT_TRUE(StopsWithin(source, 10s));
    EXPECT_EQ(source.GetState(), kSourceSetUp);
}

TEST(RemoteSource, StreamThatEndsMidPartComesBackWithTheNextConnection) {
    // Every stream connection ends inside its first part; the source keeps asking.
    ScriptedCamera camera(Script([](CameraScript& s) { s.cutAfter = 100; }));
    CTcpRemoteData source;
    FrameSlot slot;
    source.SetFrameSlot(&slot);
    ASSERT_EQ(source.SetupVideo(camera.Address(), "0", {}, {}, false, 0), S_OK);
    ASSERT_TRUE(source.Run());
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    while (camera.Server().Requests().size() < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    // A third request shows the source reconnected after a cut stream. It stays running and is
    // flagged unreachable.
    EXPECT_GE(camera.Server().Requests().size(), 3u);  // set-up, then two stream attempts
    EXPECT_EQ(source.GetState(), kSourceRunning);
    EXPECT_TRUE(source.IsServerUnreachable());
    EXPECT_TRUE(StopsWithin(source, 10s));
}

TEST(RemoteSource, UnreachableServerIsShownAndThePictureReturnsWithIt) {
    int port = 0;
    CTcpRemoteData source;
    FrameSlot slot;
    source.SetFrameSlot(&slot);
    {
        ScriptedCamera first;
        port = first.Server().Port();
        // The server closes when this scope ends, after set-up has succeeded against it.
        ASSERT_EQ(source.SetupVideo(first.Address(), "0", {}, {}, false, 0), S_OK);
    }
    // The server has gone: the stream cannot start, the preview says so.
    ASSERT_TRUE(source.Run());
    // With no server, the slot still gets a picture, a notice that is not the test picture, and
    // Run still succeeds.
    const cv::Mat notice = NextSlotPicture(slot);
    ASSERT_FALSE(notice.empty());
    EXPECT_FALSE(LooksLikeTestPicture(notice));
    EXPECT_TRUE(source.IsServerUnreachable());
    EXPECT_EQ(source.GetState(), kSourceRunning);

    // The camera is reopened on the same port, and the source's retries must reach it.
    ScriptedCamera back({}, port);
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    cv::Mat picture;
    // Slot pictures are read until the test picture appears or kBound passes, since notices may
    // come first.
    while (!LooksLikeTestPicture(picture) && std::chrono::steady_clock::now() < deadline)
        picture = NextSlotPicture(slot);
    EXPECT_TRUE(LooksLikeTestPicture(picture));
    EXPECT_FALSE(source.IsServerUnreachable());
    EXPECT_TRUE(StopsWithin(source, 10s));
}

TEST(RemoteSource, TracesTheStreamInItsOwnLog) {
    // One frame is streamed, then the server waits until the source leaves.
    ScriptedCamera camera(Script([](CameraScript& s) { s.streamFrames = 1; }));
    CTcpRemoteData source;
    ASSERT_EQ(source.SetupVideo(camera.Address(), "0", {}, {}, false, 0), S_OK);
    ASSERT_TRUE(source.Run());
    source.Stop();
    ASSERT_TRUE(kPrivateTraceFolder);
    // The log is read after Stop, from the folder this process set up.
    std::ifstream log(TraceLogFolder() / kHttpTraceFileName);
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find(" - CTcpRemoteData::GetVideoDateThread ("), std::string::npos);
    EXPECT_NE(text.str().find("), In GetVideoDateThread\n"), std::string::npos);
    // rfind with position 0 succeeds only at offset 0, so this checks that the log starts with
    // "Time: ".
    EXPECT_EQ(text.str().rfind("Time: ", 0), 0u);
}

TEST(RemoteFacade, HttpCameraTextOpensAServerCameraAndGetFrameAsksTheServer) {
    ScriptedCamera camera;
    // The text's scheme, address and trailing camera index open a server camera through the
    // facade. On failure, error says why.
    OpenedCamera opened = OpenCamera("http://" + camera.Address() + "/0");
    ASSERT_TRUE(opened.facade) << opened.error;
    ASSERT_TRUE(opened.facade->Run());
    cv::Mat frame;
    // GetFrame on this facade gets the picture from the server, which then must match the test
    // picture.
    opened.facade->GetFrame(frame);
    EXPECT_TRUE(LooksLikeTestPicture(frame));
    opened.facade->Stop();
}

}  // namespace
}  // namespace lumigrab
