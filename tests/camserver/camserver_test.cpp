// lumigrab-camserver as a peer of the remote camera source: the demo scene streamed and
// grabbed through the protocol, resolution changes, lumigrab-cli capturing from it, and
// requests that must not bring the server down.
#include "camserver/CamServer.h"
#include "camserver/ServerOptions.h"

#include "camera/DecodedSlot.h"
#include "camera/http/TcpConnection.h"
#include "camera/http/TcpRemoteData.h"
#include "camserver/ServerProcess.h"
#include "cli/CliRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace lumigrab {
namespace {

using namespace std::chrono_literals;
// Upper bound for each wait on a decoded frame.
constexpr auto kBound = 60s;

TEST(CamServerProgram, ServesTheDemoSceneToTheRemoteSource) {
    test::ServerProcess server({});
    ASSERT_FALSE(server.Address().empty()) << server.ErrorOutput();
    CTcpRemoteData source;
    FrameSlot slot;
    source.SetFrameSlot(&slot);
    // Camera index "0" picks the first and only camera the server offers.
    ASSERT_EQ(source.SetupVideo(server.Address(), "0", {}, {}, false, 0), S_OK);
    int width = 0;
    int height = 0;
    // The size reported here is what both the streamed frame and the grabbed images are compared
    // with.
    ASSERT_EQ(source.GetResolution(0, width, height), 0);
    ASSERT_TRUE(source.Run());
    // Waits at most kBound for a decoded picture to arrive in the slot.
    const cv::Mat frame = test::NextDecodedPicture(slot, kBound);
    EXPECT_EQ(frame.size(), cv::Size(width, height));
    source.Stop();

    // The grabs are single requests made after the stream has stopped; a 90 degree rotation must
    // swap width and height.
    EXPECT_EQ(source.GrabServerImage().size(), cv::Size(width, height));
    source.SetRotation(90);
    EXPECT_EQ(source.GrabServerImage().size(), cv::Size(height, width));
    // One camera is served: index 1 has none.
    EXPECT_EQ(source.SetupVideo(server.Address(), "1", {}, {}, false, 0), E_FAIL);
    // Exit status 0 means the server ends normally on SIGTERM.
    EXPECT_EQ(server.Terminate(), 0);
}

TEST(CamServerProgram, ResolutionChangeReachesTheCamera) {
    test::ServerProcess server({});
    ASSERT_FALSE(server.Address().empty()) << server.ErrorOutput();
    CTcpRemoteData source;
    FrameSlot slot;
    source.SetFrameSlot(&slot);
    EXPECT_EQ(source.SetResolution(640, 480), 1);  // kept for the set-up
    ASSERT_EQ(source.SetupVideo(server.Address(), "0", {}, {}, false, 0), S_OK);
    ASSERT_TRUE(source.Run());
    cv::Mat frame;
    // Frames of the earlier size may still come first, so frames are taken until one is 640 x 480
    // or kBound has passed in total.
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    while (frame.size() != cv::Size(640, 480) && std::chrono::steady_clock::now() < deadline)
        frame = test::NextDecodedPicture(slot, kBound);
    EXPECT_EQ(frame.size(), cv::Size(640, 480));
}

TEST(CamServerProgram, LumigrabCliCapturesFromIt) {
    test::ServerProcess server({});
    ASSERT_FALSE(server.Address().empty()) << server.ErrorOutput();
    // The process id in the folder name keeps test processes run side by side apart.
    const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                       ("camserver-capture-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    // The store folder is under root, naming uses a fixed prefix without a date folder, and sound
    // is off, so the run prints just the path of the saved file.
    std::ofstream(root / "Sys.ini") << "[FILE]\nFOLDPATH=" << (root / "store").string()
                                    << "\nTypeofImageName=0\nPREFIX=IMG\n[IMAGE]\nDATEFOLDER=0\n"
                                    << "[SOUND]\nPlay=false\n";
    const testing::CliResult result =
        testing::RunCli({"--config", (root / "Sys.ini").string(), "capture", "--camera",
                         "http://" + server.Address() + "/0"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    const std::vector<std::string> lines = testing::OutputLines(result.out);
    ASSERT_EQ(lines.size(), 1u) << result.out;
    EXPECT_TRUE(std::filesystem::is_regular_file(lines[0]));
    std::filesystem::remove_all(root);
}

TEST(CamServerProgram, UnreachableServerNamedInSysIniIsReportedByLumigrabCli) {
    test::ServerProcess server({});
    ASSERT_FALSE(server.Address().empty()) << server.ErrorOutput();
    const std::string address = server.Address();
    // Stopping the server first leaves an address that no longer answers; its text is kept for the
    // expected message.
    server.Terminate();
    // Without --camera, capture takes the document camera Sys.ini names.
    const std::filesystem::path config = std::filesystem::temp_directory_path() /
                                         ("camserver-gone-" + std::to_string(::getpid()) + ".ini");
    std::ofstream(config) << "[Device]\nDocCamera=http://" << address << "/0\n";
    const testing::CliResult result = testing::RunCli({"--config", config.string(), "capture"});
    // Status 1 marks a failed capture, and the message must name the address.
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.err.find("the camera server at " + address + " cannot be reached"),
              std::string::npos)
        << result.err;
    std::filesystem::remove(config);
}

// A camera that never delivers a frame and has one fixed size.
class StillFeed : public ICameraFeed {
public:
    // Sleeps at most 10 ms and returns an empty frame, so the server under test answers requests
    // but never has a picture.
    FeedFrame WaitForFrame(std::uint64_t, std::chrono::milliseconds bound) override {
        std::this_thread::sleep_for(std::min(bound, std::chrono::milliseconds(10)));
        return {};
    }
    // There is one size, so a source set up afterwards must count exactly one resolution.
    std::vector<cv::Size> Resolutions() override { return {{320, 240}}; }
    bool SetResolution(cv::Size) override { return true; }
};

struct BadRequest {
    const char* name;
    std::string bytes;
};

class BadRequests : public ::testing::TestWithParam<BadRequest> {};

// The bad request goes over its own connection; afterwards a fresh source must still set up
// against the same server, which shows the server kept running.
TEST_P(BadRequests, AreAnsweredOrDroppedAndTheServerGoesOn) {
    StillFeed feed;
    // The options give port 0; the bound port is read back with Port().
    CamServer server({&feed}, {"127.0.0.1", 0});
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;
    const std::string address = "127.0.0.1:" + std::to_string(server.Port());
    {
        TcpConnection client;
        ASSERT_TRUE(client.Connect("127.0.0.1", server.Port(), 5s));
        client.SendAll(GetParam().bytes.data(), GetParam().bytes.size());
        // The 20 s timeout keeps a server that neither answers nor closes from stalling the test.
        client.SetReceiveTimeout(20s);
        char reply[256];
        EXPECT_GE(client.Receive(reply, sizeof reply), 0);  // an answer or a close, not a hang
    }
    CTcpRemoteData source;
    EXPECT_EQ(source.SetupVideo(address, "0", {}, {}, false, 0), S_OK);
    EXPECT_EQ(source.CountResolutions(), 1);
}

// The cases are bytes that are not HTTP, unknown paths, a declared body far larger than what is
// sent, a head of 20000 bytes that never ends, a truncated JSON body and a camera index beyond the
// single feed.
INSTANTIATE_TEST_SUITE_P(
    Requests, BadRequests,
    ::testing::Values(
        BadRequest{"Garbage", "\x01\x02 nonsense\r\n\r\n"},
        BadRequest{"UnknownPath", "GET /etc/passwd HTTP/1.1\r\n\r\n"},
        BadRequest{"SignatureStream", "GET /sign=stream HTTP/1.1\r\n\r\n"},
        BadRequest{"HugeBody", "POST /param=get HTTP/1.1\r\nContent-Length: 999999999\r\n\r\n"},
        BadRequest{"EndlessHead", "GET /" + std::string(20000, 'a')},
        BadRequest{"InvalidJson", "POST /param=set HTTP/1.1\r\nContent-Length: 5\r\n\r\n{\"cam"},
        BadRequest{
            "CameraIndexOutOfRange",
            "POST /video=grabimage HTTP/1.1\r\nContent-Length: 14\r\n\r\n{\"camidx\":\"7\"}"}),
    [](const auto& info) { return std::string(info.param.name); });

// Any 127.x.y.z address, ::1 and localhost count as loopback; the wildcard addresses and other
// hosts do not.
TEST(CamServer, KnowsWhichAddressesStayOnThisMachine) {
    for (const char* address : {"127.0.0.1", "127.1.2.3", "::1", "localhost"})
        EXPECT_TRUE(CamServer::IsLoopback(address)) << address;
    for (const char* address : {"0.0.0.0", "192.168.1.10", "::", "camera.example"})
        EXPECT_FALSE(CamServer::IsLoopback(address)) << address;
}

TEST(CamServerCommandLine, DefaultsToTheDemoCameraOnLoopback) {
    std::string error;
    const auto line = ParseServerCommandLine({}, error);
    ASSERT_TRUE(line) << error;
    EXPECT_EQ(line->cameras, std::vector<std::string>{"demo"});
    EXPECT_EQ(line->server.listenAddress, "127.0.0.1");
    EXPECT_EQ(line->server.port, 38088);
}

TEST(CamServerCommandLine, RefusesWhatItCannotServe) {
    // The refused inputs are a port above 65535, an option missing its value, an empty listen
    // address, an unknown option and four cameras.
    const std::vector<std::vector<std::string>> refused = {
        {"--port", "70000"},
        {"--port"},
        {"--listen", ""},
        {"--frobnicate"},
        {"--camera", "demo", "--camera", "demo", "--camera", "demo", "--camera", "demo"}};
    for (const auto& args : refused) {
        std::string error;
        EXPECT_FALSE(ParseServerCommandLine(args, error));
        // Each refusal must also say why.
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace lumigrab
