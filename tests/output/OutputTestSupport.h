// Helpers shared by the output tests: a fresh folder per test, file bytes, and running the
// poppler and libtiff command-line tools on what the writers produced.
#pragma once

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace lumigrab::test {

namespace fs = std::filesystem;

// Each test gets an empty folder of its own under the test run's temporary folder.
class OutputFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = fs::temp_directory_path() / "output-tests" /
                  (std::string(info->test_suite_name()) + "." + info->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }

    fs::path Path(const std::string& name) const { return folder_ / name; }

    // Names in the folder, to show that no temporary file was left behind.
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    fs::path folder_;
};

inline std::vector<unsigned char> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Standard output of a shell command (arguments are quoted by the caller).
inline std::string RunCommand(const std::string& command) {
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, n);
        ::pclose(pipe);
    }
    return output;
}

inline std::string Quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// "W x H" page sizes in points that pdfinfo reports, page by page.
inline std::vector<std::string> PdfPageSizes(const fs::path& pdf) {
    std::istringstream lines(RunCommand("pdfinfo -f 1 -l 1000 " + Quoted(pdf) + " 2>&1"));
    std::vector<std::string> sizes;
    for (std::string line; std::getline(lines, line);) {
        double width = 0, height = 0;
        const std::size_t at = line.find(" size:");
        if (line.rfind("Page ", 0) == 0 && at != std::string::npos &&
            std::sscanf(line.c_str() + at, " size: %lf x %lf pts", &width, &height) == 2) {
            std::ostringstream size;
            size << width << " x " << height;
            sizes.push_back(size.str());
        }
    }
    return sizes;
}

// A page with some structure (gradient, dark text-like bars) so codecs have real work.
inline cv::Mat TestPage(int width, int height, int channels = 3) {
    cv::Mat page(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            page.at<cv::Vec3b>(y, x) =
                cv::Vec3b(static_cast<uchar>(200 + (x * 55) / width),
                          static_cast<uchar>(180 + (y * 75) / height), static_cast<uchar>(230));
        }
    }
    for (int y = height / 8; y < height; y += std::max(height / 6, 4)) {
        cv::rectangle(page, cv::Rect(width / 10, y, width * 7 / 10, std::max(height / 40, 1)),
                      cv::Scalar(20, 20, 20), cv::FILLED);
    }
    if (channels == 1) {
        cv::Mat grey;
        cv::cvtColor(page, grey, cv::COLOR_BGR2GRAY);
        return grey;
    }
    return page;
}

}  // namespace lumigrab::test
