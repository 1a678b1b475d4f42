/*
 * Replays pictures as paced MJPG frames. Open collects candidate files from a file or folder, and
 * LoadFrom decodes the first usable one into picture_. ProduceFrame fits that picture to the
 * target size, compresses it and caches the result in frame_. A folder moves on every
 * framesPerImage frames, or when ShowNextImage sets a flag, wrapping after the last file. mutex_
 * guards the picture, index, size and cache, while decoding and compressing run outside the lock.
 */
#include "camera/ImageFileCamera.h"

#include "camera/MjpgEncoder.h"
#include "imaging/ImageFileReader.h"
#include "imaging/ResizeByFactors.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace lumigrab {
namespace {

namespace fs = std::filesystem;

// The pictures a path names: the file itself, or the regular files of a folder by name.
// Whether they are pictures is found out by decoding them.
std::vector<fs::path> CandidateFiles(const fs::path& path) {
    // Errors are collected in error and not reported; an unreadable folder gives an empty list.
    std::error_code error;
    std::vector<fs::path> files;
    if (fs::is_directory(path, error)) {
        for (fs::directory_iterator it(path, error), end; !error && it != end;
             it.increment(error)) {
            std::error_code typeError;
            if (it->is_regular_file(typeError))
                files.push_back(it->path());
        }
        // Sorting by path makes the replay order independent of the directory's iteration order.
        std::sort(files.begin(), files.end());
    } else if (fs::is_regular_file(path, error)) {
        files.push_back(path);
    }
    return files;
}

// Decodes a picture upright (EXIF orientation applied), no larger than maxSide on a side.
cv::Mat DecodePicture(const fs::path& file, int maxSide) {
    std::string reason;  // a file that does not decode is skipped without a word
    cv::Mat picture = LoadImageFile(file, ImageChannels::Bgr, reason);
    // A failed decode gives an empty picture with longest 0, which passes through unchanged.
    const int longest = std::max(picture.cols, picture.rows);
    if (longest > maxSide) {
        // For example, a 10000 x 5000 picture with maxSide 8192 scales by 0.8192 to about 8192 x
        // 4096.
        const double scale = static_cast<double>(maxSide) / longest;
        picture = ResizeByFactors(picture, scale, scale, cv::INTER_AREA);
    }
    return picture;
}

}  // namespace

// The options are clamped to at least one frame per image and a JPEG quality of 1 to 100.
CImageFileCamera::CImageFileCamera(const ImageFileCameraOptions& options)
    : CPacedMjpegSource(options.framesPerSecond),
      options_{options.framesPerSecond, std::max(1, options.framesPerImage),
               std::clamp(options.jpegQuality, 1, 100)} {}

CImageFileCamera::~CImageFileCamera() {
    // Stops the producer before the members it reads are destroyed.
    StopProducer();
}

int CImageFileCamera::CountResolutions() {
    // A set-up source offers exactly one resolution: its current size.
    return GetState() == kSourceNotSetUp ? 0 : 1;
}

int CImageFileCamera::GetResolution(int ordinal, int& width, int& height) {
    if (ordinal != 0 || CountResolutions() == 0)
        return -1;
    GetCurrentResolution(width, height);
    return 0;
}

HRESULT CImageFileCamera::SetResolution(int width, int height) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        return E_FAIL;
    std::lock_guard lock(mutex_);
    targetSize_ = {width, height};
    // Emptying the cache makes the next ProduceFrame encode at the new size.
    frame_ = {};
    return S_OK;
}

void CImageFileCamera::GetCurrentResolution(int& width, int& height) {
    std::lock_guard lock(mutex_);
    // Until a size is set, frames keep the picture's own size, which is 0 x 0 before any picture.
    const cv::Size size = targetSize_.empty() ? picture_.size() : targetSize_;
    width = size.width;
    height = size.height;
}

HRESULT CImageFileCamera::SelectResolution(int ordinal) {
    int width = 0, height = 0;
    if (GetResolution(ordinal, width, height) != 0)
        return E_FAIL;
    return SetResolution(width, height);
}

cv::Mat CImageFileCamera::CaptureStill() {
    cv::Mat picture;
    cv::Size target;
    {
        std::lock_guard lock(mutex_);
        picture = picture_;
        target = targetSize_;
    }
    if (picture.empty())
        return {};
    cv::Mat still = Fitted(picture, target);
    // Fitted hands back the picture itself when no fitting is needed; cloning then keeps the
    // turned still from sharing picture_'s buffer.
    if (still.data == picture.data)
        still = picture.clone();
    TurnByRotation(still);
    return still;
}

void CImageFileCamera::ShowNextImage() {
    // Only sets a flag; the producer acts on it at its next frame.
    advance_ = true;
}

std::filesystem::path CImageFileCamera::CurrentFile() const {
    std::lock_guard lock(mutex_);
    return files_.empty() ? fs::path() : files_[index_];
}

HRESULT CImageFileCamera::Open(const std::string& deviceName) {
    {
        std::lock_guard lock(mutex_);
        // The previous picture is cleared first, so a failed open leaves nothing from the old
        // path.
        files_.clear();
        picture_.release();
        frame_ = {};
        index_ = 0;
    }
    std::error_code error;
    // An empty name or a missing path gives kPathNotFound; an existing path with no decodable
    // picture gives kNoReadableImage.
    if (deviceName.empty() || !fs::exists(deviceName, error))
        return kPathNotFound;
    std::vector<fs::path> files = CandidateFiles(deviceName);
    {
        std::lock_guard lock(mutex_);
        files_ = std::move(files);
    }
    return LoadFrom(0) ? S_OK : kNoReadableImage;
}

EncodedFrame CImageFileCamera::ProduceFrame(std::uint64_t sequence) {
    // For example, with 45 frames per image, sequences 45, 90 and so on move on, and sequence 0
    // never does.
    const bool timeForNext = sequence > 0 && sequence % options_.framesPerImage == 0;
    // exchange clears a request even when there is only one file, so it does not linger.
    if ((advance_.exchange(false) || timeForNext) && files_.size() > 1) {
        // LoadFrom tries every file from the next one around to the current one; if none decodes,
        // the current picture stays.
        LoadFrom(CurrentIndex() + 1);
    }
    cv::Mat picture;
    cv::Size target;
    {
        std::lock_guard lock(mutex_);
        // A cached frame is reused, so an unchanged picture is compressed only once.
        if (!frame_.empty())
            return frame_;
        picture = picture_;
        target = targetSize_;
    }
    if (picture.empty())
        return {};
    // Compress outside the lock; keep the result unless the picture or size changed meanwhile.
    const cv::Mat fitted = Fitted(picture, target);
    EncodedFrame encoded{EncodeMjpgFrame(fitted, options_.jpegQuality), fitted.cols, fitted.rows};
    std::lock_guard lock(mutex_);
    // If LoadFrom or SetResolution ran during encoding, the buffer pointer or size differs, and
    // the result is returned but not cached.
    if (picture_.data == picture.data && targetSize_ == target)
        frame_ = encoded;
    return encoded;
}

std::size_t CImageFileCamera::CurrentIndex() const {
    std::lock_guard lock(mutex_);
    return index_;
}

bool CImageFileCamera::LoadFrom(std::size_t start) {
    for (std::size_t tried = 0; tried < files_.size(); ++tried) {
        // For example, with 3 files and start 2, the files are tried in the order 2, 0, 1.
        const std::size_t index = (start + tried) % files_.size();
        cv::Mat picture = DecodePicture(files_[index], kMaxSide);
        if (picture.empty())
            continue;  // not a picture, unreadable or damaged: skip it
        std::lock_guard lock(mutex_);
        index_ = index;
        picture_ = std::move(picture);
        frame_ = {};
        return true;
    }
    return false;
}

cv::Mat CImageFileCamera::Fitted(const cv::Mat& picture, cv::Size target) {
    if (target.empty() || target == picture.size())
        return picture;
    // The smaller ratio keeps the whole picture inside the target. For example, 4000 x 3000 into
    // 1920 x 1080 gives scale 0.36, which is 1440 x 1080 placed 240 pixels from the left.
    const double scale = std::min(static_cast<double>(target.width) / picture.cols,
                                  static_cast<double>(target.height) / picture.rows);
    const cv::Size scaled(std::max(1, static_cast<int>(picture.cols * scale)),
                          std::max(1, static_cast<int>(picture.rows * scale)));
    // Margins get grey level 24, and resize writes straight into the centred sub-rectangle of this
    // buffer.
    cv::Mat fitted(target, CV_8UC3, cv::Scalar::all(24));
    cv::resize(picture,
               fitted(cv::Rect((target.width - scaled.width) / 2,
                               (target.height - scaled.height) / 2, scaled.width, scaled.height)),
               scaled, 0, 0, cv::INTER_AREA);
    return fitted;
}

}  // namespace lumigrab
