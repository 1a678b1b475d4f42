// Builds one multi-page TIF, page by page. Colour and grey pages are JPEG-compressed (quality
// 50), one-bit pages CCITT Group 4; every page records 200 x 200 dots per inch. The file is built
// under a temporary name and appears under its real name only when Close succeeds; a writer
// destroyed without Close leaves nothing behind.
//
// Thread rule: thread-bound to the caller; one instance per file.
#pragma once

#include "output/AtomicFile.h"

#include <opencv2/core.hpp>

#include <filesystem>
#include <memory>
#include <string>

namespace lumigrab {

enum class TifPageKind {
    Colour = 0,   // 8-bit RGB, JPEG
    Grey = 1,     // 8-bit grey, JPEG
    Bilevel = 2,  // 1 bit, Group 4, white is zero; a pixel below 125 is black
};

// The page kind for a collection whose widest page has `maxChannels` channels: 3 or more colour,
// 2 grey, otherwise one-bit.
TifPageKind TifPageKindForChannels(int maxChannels);

// The page kind that keeps `image` as it is: colour for colour, one-bit for a grey image of only
// black and white (lossless), grey for other grey images.
TifPageKind TifPageKindForImage(const cv::Mat& image);

class TifPageWriter {
public:
    TifPageWriter();
    ~TifPageWriter();
    TifPageWriter(const TifPageWriter&) = delete;
    TifPageWriter& operator=(const TifPageWriter&) = delete;

    // Starts a file at `path` (no page yet). Fails when a file is already being written. With
    // ClaimNew (a name the program chose) an existing file is never replaced: Create or Close
    // fails and NameTaken says so.
    bool Create(const std::filesystem::path& path, std::string* error = nullptr,
                ReplacePolicy policy = ReplacePolicy::ReplaceRegular);

    // Appends `image` (1 or 3 channels, 8 bits) as the next page of the given kind. Colour input
    // for a grey or one-bit page is converted to grey; grey input for a colour page is expanded.
    bool AppendPage(const cv::Mat& image, TifPageKind kind, std::string* error = nullptr);

    // Finishes the file and puts it under its real name. Without a Create it does nothing and
    // succeeds.
    bool Close(std::string* error = nullptr);

    int PageCount() const;
    // After a failed Create or Close with ClaimNew: the name was taken by another file.
    bool NameTaken() const { return nameTaken_; }

private:
    struct Open;
    std::unique_ptr<Open> open_;
    bool nameTaken_ = false;
};

}  // namespace lumigrab
