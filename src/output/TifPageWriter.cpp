/*
 * Writes multi-page TIFF files through an AtomicFile and a TiffFile opened on that file's
 * descriptor. Create opens the temporary file and starts libtiff on it. Each AppendPage sets one
 * page's tags, writes its samples as a single strip and ends the page with TIFFWriteDirectory.
 * Close finishes libtiff first and only then commits the file under its real name. The Open bundle
 * exists only between a successful Create and the Close, and its presence is what every method
 * tests.
 */
#include "output/TifPageWriter.h"

#include "output/AtomicFile.h"
#include "output/BilevelPage.h"
#include "output/TiffFile.h"

#include <opencv2/imgproc.hpp>

namespace lumigrab {
namespace {

constexpr double kResolutionDpi = 200.0;
constexpr int kJpegQuality = 50;

// AppendPage has already rejected 2 and more than 4 channels, so the default case handles
// 3-channel BGR. One grey channel is expanded into three equal channels.
cv::Mat ToRgb(const cv::Mat& image) {
    cv::Mat rgb;
    switch (image.channels()) {
        case 1:
            cv::cvtColor(image, rgb, cv::COLOR_GRAY2RGB);
            break;
        case 4:
            cv::cvtColor(image, rgb, cv::COLOR_BGRA2RGB);
            break;
        default:
            cv::cvtColor(image, rgb, cv::COLOR_BGR2RGB);
            break;
    }
    return rgb;
}

// A JPEG-compressed page of 8-bit samples, RGB or grey.
bool WriteJpegStrip(TiffFile& tiff, const cv::Mat& samples, std::string& error) {
    TIFF* t = tiff.Handle();
    const bool colour = samples.channels() == 3;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(samples.cols));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(samples.rows));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples.channels());
    // Rows per strip equals the height, so the whole page is strip 0 and is written by one
    // TIFFWriteEncodedStrip.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(samples.rows));
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, colour ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(t, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, kResolutionDpi);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, kResolutionDpi);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    TIFFSetField(t, TIFFTAG_JPEGQUALITY, kJpegQuality);
    // The strip is written from one contiguous buffer, so a view with gaps between rows is copied
    // first. For example, a 100 x 50 RGB page gives 100 * 50 * 3 = 15000 bytes.
    const cv::Mat contiguous = samples.isContinuous() ? samples : samples.clone();
    const auto size = static_cast<tmsize_t>(contiguous.total() * contiguous.elemSize());
    // Succeeds only when the returned count equals the full byte count. Both -1 and a short count
    // fail.
    if (TIFFWriteEncodedStrip(t, 0, contiguous.data, size) != size) {
        error = tiff.LastError("cannot write the page");
        return false;
    }
    return true;
}

}  // namespace

// Members are destroyed in reverse order, so the TIFF handle and its duplicate descriptor are
// closed before the AtomicFile is destroyed.
struct TifPageWriter::Open {
    Open(const std::filesystem::path& path, ReplacePolicy policy) : file(path, policy) {}
    AtomicFile file;
    TiffFile tiff;
    int pages = 0;
};

// For example, 4 or 3 channels give Colour, 2 gives Grey, and 1 or 0 gives Bilevel.
TifPageKind TifPageKindForChannels(int maxChannels) {
    if (maxChannels >= 3)
        return TifPageKind::Colour;
    return maxChannels == 2 ? TifPageKind::Grey : TifPageKind::Bilevel;
}

TifPageKind TifPageKindForImage(const cv::Mat& image) {
    if (image.channels() != 1)
        return TifPageKind::Colour;
    // Counts pixels that are neither 0 nor 255. A page made only of those two values, including an
    // all-black or all-white page, yields 0 and stays one-bit.
    const bool onlyBlackAndWhite = cv::countNonZero((image != 0) & (image != 255)) == 0;
    return onlyBlackAndWhite ? TifPageKind::Bilevel : TifPageKind::Grey;
}

TifPageWriter::TifPageWriter() = default;
TifPageWriter::~TifPageWriter() = default;

int TifPageWriter::PageCount() const {
    return open_ ? open_->pages : 0;
}

bool TifPageWriter::Create(const std::filesystem::path& path, std::string* error,
                           ReplacePolicy policy) {
    // A second Create leaves the file already being written untouched.
    if (open_) {
        if (error)
            *error = DescribeFileError(open_->file.Target(), "already being written");
        return false;
    }
    // The bundle stays local until both steps succeed. On either failure it is destroyed on return
    // and open_ stays empty, so PageCount stays 0 and Close does nothing.
    auto open = std::make_unique<Open>(path, policy);
    std::string reason;
    nameTaken_ = false;
    // The caller's error goes straight to AtomicFile::Open, while reason collects only the TIFF
    // step's message.
    if (!open->file.Open(error)) {
        nameTaken_ = open->file.NameTaken();
        return false;
    }
    if (!open->tiff.OpenDescriptor(open->file.Fd(), "w", reason)) {
        if (error)
            *error = DescribeFileError(path, reason);
        return false;
    }
    open_ = std::move(open);
    return true;
}

bool TifPageWriter::AppendPage(const cv::Mat& image, TifPageKind kind, std::string* error) {
    // Always returns false, so each check can end with return fail(...). The message names the
    // target file whenever one is open.
    auto fail = [&](const std::string& reason) {
        if (error) {
            *error = open_ ? DescribeFileError(open_->file.Target(), reason) : reason;
        }
        return false;
    };
    if (!open_)
        return fail("no multi-page TIF file created");
    if (image.empty())
        return fail("empty page image");
    // Requires 8-bit samples. 1, 3 and 4 channels pass, and ToRgb treats 4 as BGRA.
    if (image.depth() != CV_8U || image.channels() == 2 || image.channels() > 4) {
        return fail("unsupported page image (" + std::to_string(image.channels()) + " channels)");
    }
    TiffFile& tiff = open_->tiff;
    std::string reason;
    bool written = false;
    switch (kind) {
        case TifPageKind::Colour:
            written = WriteJpegStrip(tiff, ToRgb(image), reason);
            break;
        case TifPageKind::Grey:
            written = WriteJpegStrip(tiff, ToGrey(image), reason);
            break;
        case TifPageKind::Bilevel:
            written =
                WriteBilevelStrip(tiff, PackBilevel(image), kResolutionDpi, kResolutionDpi, reason);
            break;
    }
    if (!written)
        return fail(reason);
    // Ends this page's directory, so the next AppendPage starts a new page instead of rewriting
    // this one.
    if (!TIFFWriteDirectory(tiff.Handle()))
        return fail(tiff.LastError("cannot write the page"));
    // Counted only after the directory is written, so a page that failed is not counted.
    ++open_->pages;
    return true;
}

bool TifPageWriter::Close(std::string* error) {
    if (!open_)
        return true;
    // open_ is emptied first, so after any outcome the writer is back in its no-file state and a
    // further Close succeeds without doing anything.
    std::unique_ptr<Open> open = std::move(open_);
    std::string reason;
    // The TIFF must be flushed and closed before Commit so the committed file holds every page. A
    // failure here skips Commit.
    if (!open->tiff.Close(reason)) {
        if (error)
            *error = DescribeFileError(open->file.Target(), reason);
        return false;
    }
    if (open->file.Commit(error))
        return true;
    // Set only when Commit fails. A failure in closing the TIFF leaves the earlier value.
    nameTaken_ = open->file.NameTaken();
    return false;
}

}  // namespace lumigrab
