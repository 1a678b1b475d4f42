// Image inputs of every command that takes them (pdf, tif, merge, process, detect): every format
// the program writes reads back, and hostile inputs are failed inputs named with the reason.
#include "cli/CliRunner.h"
#include "cli/Program.h"
#include "output/ImageFileWriter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace lumigrab::cli {
namespace {

namespace fs = std::filesystem;

class CliInputs : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / "cli-inputs" /
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Removing first matters for the fs::exists checks at the end of the hostile-input test:
        // leftovers from an earlier run would otherwise count as outputs.
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    // Runs `command` with `args`; the settings file stays inside the test's folder.
    int Run(const std::string& command, std::vector<std::string> args) {
        // The --config pair and the command name go ahead of the caller's arguments, so every run
        // uses a Sys.ini inside root_.
        args.insert(args.begin(), {"--config", (root_ / "Sys.ini").string(), command});
        // Emptying both streams leaves only this run's text in them. Without it, errors_ would
        // also collect the messages of earlier commands.
        out_.str("");
        err_.str("");
        return RunProgram(args, out_, err_);
    }

    // Every command on `input` (merge pairs it with a good picture): the exit statuses.
    std::map<std::string, int> RunEveryCommand(const std::string& input) {
        const std::string good = (root_ / "good.png").string();
        // A solid 60 x 40 picture that every command can read. merge needs it as the second input.
        cv::imwrite(good, cv::Mat(40, 60, CV_8UC3, cv::Scalar(20, 200, 90)));
        const std::vector<std::pair<std::string, std::vector<std::string>>> runs = {
            {"pdf", {"-o", (root_ / "out.pdf").string(), input}},
            {"tif", {"-o", (root_ / "out.tif").string(), input}},
            {"merge", {"-o", (root_ / "merged").string(), input, good}},
            {"process", {"--out", (root_ / "processed").string(), input}},
            {"detect", {input}},
        };
        std::map<std::string, int> statuses;
        // Every command runs in the same root_, so files written by earlier commands remain there.
        // The map returns the statuses sorted by command name, not in run order.
        for (const auto& [command, args] : runs) {
            statuses[command] = Run(command, args);
            // Each command's standard error is kept so a failed expectation can print it.
            errors_[command] = err_.str();
        }
        return statuses;
    }

    fs::path root_;
    std::ostringstream out_, err_;
    std::map<std::string, std::string> errors_;
};

// A page with dark print on light paper, so it survives every colour mode.
cv::Mat Page() {
    cv::Mat page(120, 160, CV_8UC3, cv::Scalar(230, 235, 240));
    // A 100 x 40 filled dark block on the 160 x 120 light page.
    cv::rectangle(page, cv::Rect(20, 30, 100, 40), cv::Scalar(20, 40, 160), cv::FILLED);
    return page;
}

struct WrittenFormat {
    std::string name;
    // Writes a file from a base path without extension and returns the path actually written.
    std::function<fs::path(const ImageFileWriter&, const fs::path& base)> write;
};

class CliWrittenFormats : public CliInputs, public ::testing::WithParamInterface<WrittenFormat> {};

TEST_P(CliWrittenFormats, ReadBackThroughEveryCommand) {
    // A default-constructed writer puts the file at root_/capture plus whatever extension the
    // format's function adds.
    const fs::path file = GetParam().write(ImageFileWriter(), root_ / "capture");
    ASSERT_TRUE(fs::exists(file)) << file;
    for (const auto& [command, status] : RunEveryCommand(file.string()))
        EXPECT_EQ(status, 0) << command << ": " << errors_[command];
}

// Appends ext as given, so the case of the extension reaches the commands unchanged, for example
// capture.BMP.
fs::path WriteAs(const ImageFileWriter& writer, const fs::path& base, const std::string& ext) {
    const fs::path path = base.string() + ext;
    writer.WriteImageFile(path, Page());
    return path;
}

// The last argument names each instance by its param, as in
// Formats/CliWrittenFormats.ReadBackThroughEveryCommand/Jpeg.
INSTANTIATE_TEST_SUITE_P(
    Formats, CliWrittenFormats,
    ::testing::Values(
        WrittenFormat{"Bmp", [](auto& w, auto& base) { return WriteAs(w, base, ".BMP"); }},
        WrittenFormat{"Jpeg", [](auto& w, auto& base) { return w.WriteJpeg(Page(), base); }},
        WrittenFormat{"Png", [](auto& w, auto& base) { return WriteAs(w, base, ".PNG"); }},
        WrittenFormat{"Tif", [](auto& w, auto& base) { return WriteAs(w, base, ".TIF"); }},
        WrittenFormat{"Gif", [](auto& w, auto& base) { return WriteAs(w, base, ".GIF"); }},
        WrittenFormat{"Tga", [](auto& w, auto& base) { return WriteAs(w, base, ".tga"); }},
        WrittenFormat{"Ras", [](auto& w, auto& base) { return WriteAs(w, base, ".ras"); }},
        WrittenFormat{"GreyTga",
                      [](auto& w, auto& base) {
                          cv::Mat grey;
                          // Converted to one channel, so a grey TGA is read back as well as the
                          // colour ones.
                          cv::cvtColor(Page(), grey, cv::COLOR_BGR2GRAY);
                          const fs::path path = base.string() + ".tga";
                          w.WriteImageFile(path, grey);
                          return path;
                      }},
        WrittenFormat{"Group4Tif",
                      [](auto& w, auto& base) { return w.WriteBilevelTif(Page(), base); }}),
    [](const auto& info) { return info.param.name; });

// Inputs no command may decode, each with the reason the user is given.
struct HostileInput {
    std::string name;
    std::function<void(const fs::path&)> make;
    // The text expected right after "path: " in each command's standard error.
    std::string reason;
};

class CliHostileInputs : public CliInputs, public ::testing::WithParamInterface<HostileInput> {};

void WriteBytes(const fs::path& path, const std::string& bytes) {
    // Binary mode writes the bytes unchanged, and streaming a std::string keeps its embedded zero
    // bytes.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Writes the most significant byte first. BigEndian(13, 4) gives 00 00 00 0D, and BigEndian(60000,
// 2) gives EA 60.
std::string BigEndian(std::uint32_t value, int bytes) {
    std::string text;
    for (int i = bytes - 1; i >= 0; --i)
        text.push_back(static_cast<char>(value >> (8 * i)));
    return text;
}

std::string EncodedJpeg(int width, int height) {
    std::vector<uchar> data;
    cv::Mat picture(height, width, CV_8UC3);
    // Random pixels filled in by cv::randu. The string returned below holds the encoded bytes,
    // zeros included.
    cv::randu(picture, 0, 255);
    cv::imencode(".jpg", picture, data);
    return {data.begin(), data.end()};
}

TEST_P(CliHostileInputs, AreFailedInputsOfEveryCommandNamedWithTheReason) {
    // Every case uses the .jpg name, so the extension never reveals what the content really is.
    const fs::path input = root_ / "input.jpg";
    GetParam().make(input);
    for (const auto& [command, status] : RunEveryCommand(input.string())) {
        EXPECT_EQ(status, 1) << command;
        const std::string& err = errors_[command];
        // The reason must follow the path and ": ", as in ".../input.jpg: truncated JPEG data".
        EXPECT_NE(err.find(input.string() + ": " + GetParam().reason), std::string::npos)
            << command << ": " << err;
        // Library texts that mean nothing to a user never reach them.
        for (const char* internal : {"CV_IO_MAX_IMAGE_PIXELS", "dsize", "OpenCV", "error_no"})
            EXPECT_EQ(err.find(internal), std::string::npos) << command << ": " << err;
    }
    // Nothing was made of it.
    EXPECT_FALSE(fs::exists(root_ / "out.pdf"));
    // Checked once, after all five commands have run on the input.
    EXPECT_FALSE(fs::exists(root_ / "out.tif"));
    EXPECT_FALSE(fs::exists(root_ / "merged.jpg"));
}

// Each input is made at input.jpg in a fresh folder before every command runs on it.
INSTANTIATE_TEST_SUITE_P(
    Inputs, CliHostileInputs,
    ::testing::Values(
        // OpenCV would hand it to its DICOM reader, which aborts the program.
        HostileInput{"DicomPreamble",
                     [](const fs::path& p) { WriteBytes(p, std::string(128, '\0') + "DICM"); },
                     "not an image file this program reads"},
        HostileInput{"PngOfAThousandMegapixels",
                     [](const fs::path& p) {
                         // A signature and a 13-byte IHDR chunk declaring 32000 x 32000 pixels,
                         // which is 1.024 billion pixels.
                         WriteBytes(p, std::string("\x89PNG\r\n\x1A\n", 8) + BigEndian(13, 4) +
                                           "IHDR" + BigEndian(32000, 4) + BigEndian(32000, 4) +
                                           std::string("\x08\x02\0\0\0\0\0\0\0", 9));
                     },
                     "picture of 32000 x 32000 pixels is larger than the limit"},
        HostileInput{"JpegHeaderOf60000Squared",
                     [](const fs::path& p) {
                         // A header declaring 60000 x 60000 pixels, which is 3.6 billion, followed
                         // by an end marker and no image data.
                         WriteBytes(p, std::string("\xFF\xD8\xFF\xC0\x00\x11\x08", 7) +
                                           BigEndian(60000, 2) + BigEndian(60000, 2) +
                                           std::string("\x03\x01\x22\0\x02\x11\x01\x03\x11\x01"
                                                       "\xFF\xD9",
                                                       12));
                     },
                     "picture of 60000 x 60000 pixels is larger than the limit"},
        HostileInput{"FourByteJpeg", [](const fs::path& p) { WriteBytes(p, "\xFF\xD8\xFF\xD9"); },
                     "JPEG data without a frame header"},
        HostileInput{"JpegCutShort",
                     [](const fs::path& p) {
                         const std::string whole = EncodedJpeg(320, 240);
                         // Keeps two thirds of the bytes, so the data stops partway through the
                         // compressed picture.
                         WriteBytes(p, whole.substr(0, whole.size() * 2 / 3));
                     },
                     "truncated JPEG data"},
        HostileInput{"JpegWithoutEndMarker",
                     [](const fs::path& p) {
                         const std::string whole = EncodedJpeg(320, 240);
                         // Dropping the last two bytes removes only the end-of-image marker and
                         // keeps all the picture data.
                         WriteBytes(p, whole.substr(0, whole.size() - 2));
                     },
                     "truncated JPEG data"},
        // Reading a named pipe with no writer would block for ever.
        HostileInput{"NamedPipe", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); },
                     "is a named pipe (FIFO), not an image file"},
        HostileInput{"Folder", [](const fs::path& p) { fs::create_directory(p); },
                     "is a folder, not an image file"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumigrab::cli
