// The virtual document camera: a desk plate with a printed page, seen from above, delivered as
// MJPG frames through the ordinary slot hand-over. It makes the program runnable and testable
// without a camera.
//
// The scene is rendered once per page and size; a frame is that scene plus sensor noise. The
// noise cycles through a few fields, each compressed once, so a running camera spends its
// time copying frames rather than encoding them.
//
// Threads: the source operations are thread-bound to the facade owner's thread. LayDownPage,
// LayDownNextPage, ClearPlate and CurrentPage are thread-safe.
#pragma once

#include "camera/DeskScene.h"
#include "camera/PacedMjpegSource.h"
#include "camera/SensorNoise.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace lumigrab {

struct VirtualCameraOptions {
    std::uint64_t seed = 1;
    cv::Size size{2592, 1944};
    int framesPerSecond = 15;  // 0 or less: 15
    int jpegQuality = 85;
    int noiseVariants = 8;    // frames cycle through this many noise fields
    double noiseSigma = 2.5;  // grey levels
};

class CVirtualDocumentCamera : public CPacedMjpegSource {
public:
    explicit CVirtualDocumentCamera(const VirtualCameraOptions& options = {});
    ~CVirtualDocumentCamera() override;

    int ListDeviceNames(std::vector<std::string>& names) override;
    int CountDevices(const std::string& vid, const std::string& pid) override;
    bool GetDeviceName(const std::string& vid, const std::string& pid, int index,
                       std::string& deviceName) override;

    int CountResolutions() override;
    int CountResolutions(const std::string& vid, const std::string& pid, int index) override;
    int GetResolution(int ordinal, int& width, int& height) override;
    int GetResolution(const std::string& vid, const std::string& pid, int index, int ordinal,
                      int& width, int& height) override;
    // Any size from kMinSide to kMaxSide on each side; the scene follows from the next frame.
    HRESULT SetResolution(int width, int height) override;
    void GetCurrentResolution(int& width, int& height) override;
    HRESULT SelectResolution(int ordinal) override;

    // The current scene with the noise of a frame, turned by the rotation; empty before set-up.
    cv::Mat CaptureStill() override;

    // Lays page number `page` (0, 1, ...) on the plate; negative pages are ignored.
    void LayDownPage(int page);
    // Replaces the page with the following one (page 0 after a clear plate).
    void LayDownNextPage();
    // Takes the page away, leaving the bare plate.
    void ClearPlate();
    // The page on the plate, or kEmptyPlate.
    int CurrentPage() const;

    static constexpr int kMinSide = 16;
    static constexpr int kMaxSide = 8192;
    static constexpr const char* kDeviceName = "Lumigrab virtual document camera";

protected:
    HRESULT Open(const std::string& deviceName) override;
    EncodedFrame ProduceFrame(std::uint64_t sequence) override;

private:
    struct SceneKey {
        int page = kEmptyPlate;
        cv::Size size;
        bool operator==(const SceneKey&) const = default;
    };
    // The scene for the current page and size, rendered when they changed.
    std::shared_ptr<const DeskScene> CurrentScene();

    const VirtualCameraOptions options_;
    const SensorNoise noise_;

    mutable std::mutex mutex_;  // guards key_ and scene_
    SceneKey key_;
    std::shared_ptr<const DeskScene> scene_;
    SceneKey sceneKey_;

    // Producer thread only: the compressed noise variants of the current scene.
    std::shared_ptr<const DeskScene> encodedScene_;
    std::vector<EncodedFrame> variants_;
};

}  // namespace lumigrab
