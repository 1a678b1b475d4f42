// The image-file camera: replays one picture file, or the pictures of a folder in turn, as MJPG
// frames through the ordinary slot hand-over, so the whole capture path runs on real
// photographs. Files that do not decode are skipped.
//
// Threads: the source operations are thread-bound to the facade owner's thread; ShowNextImage
// and CurrentFile are thread-safe.
#pragma once

#include "camera/PacedMjpegSource.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <vector>

namespace lumigrab {

struct ImageFileCameraOptions {
    int framesPerSecond = 15;  // 0 or less: 15
    int framesPerImage = 45;   // a folder moves to its next picture after this many frames
    int jpegQuality = 90;
};

class CImageFileCamera : public CPacedMjpegSource {
public:
    explicit CImageFileCamera(const ImageFileCameraOptions& options = {});
    ~CImageFileCamera() override;

    int CountResolutions() override;
    // Ordinal 0: the size frames have now.
    int GetResolution(int ordinal, int& width, int& height) override;
    // Every picture is fitted into width x height (kept in proportion, the rest filled dark).
    HRESULT SetResolution(int width, int height) override;
    void GetCurrentResolution(int& width, int& height) override;
    HRESULT SelectResolution(int ordinal) override;
    // The picture being replayed, turned by the rotation; empty before set-up.
    cv::Mat CaptureStill() override;

    // Moves to the next picture of the folder with the next frame.
    void ShowNextImage();
    // The file being replayed; empty before set-up.
    std::filesystem::path CurrentFile() const;

    // SetupVideo results besides S_OK.
    static constexpr HRESULT kPathNotFound = -2;
    static constexpr HRESULT kNoReadableImage = -3;
    static constexpr int kMaxSide = 8192;

protected:
    // deviceName: a picture file or a folder of pictures.
    HRESULT Open(const std::string& deviceName) override;
    EncodedFrame ProduceFrame(std::uint64_t sequence) override;

private:
    // Decodes files from `start` on (wrapping) until one decodes; false when none does.
    bool LoadFrom(std::size_t start);
    std::size_t CurrentIndex() const;
    // The picture fitted into target (kept in proportion, the rest filled dark); the picture
    // itself when target is empty or its own size.
    static cv::Mat Fitted(const cv::Mat& picture, cv::Size target);

    const ImageFileCameraOptions options_;
    std::vector<std::filesystem::path> files_;  // set while the producer is not running
    std::atomic<bool> advance_{false};

    mutable std::mutex mutex_;  // guards everything below
    std::size_t index_ = 0;
    cv::Mat picture_;      // decoded, at its own size
    cv::Size targetSize_;  // empty: frames keep the picture's size
    EncodedFrame frame_;   // picture_ fitted to targetSize_ and compressed
};

}  // namespace lumigrab
