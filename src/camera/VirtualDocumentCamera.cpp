/*
 * A capture source with no hardware: one fixed device name and a fixed size list, with the current
 * page and size held in key_ under mutex_. CurrentScene renders the desk scene only when key_
 * differs from the key of the last render, and both CaptureStill and ProduceFrame draw from it.
 * ProduceFrame keeps noiseVariants encoded frames per scene and hands them out in turn by frame
 * sequence. Changing the page or size only updates key_, and the next frame or still renders the
 * new scene.
 */
#include "camera/VirtualDocumentCamera.h"

#include "camera/MjpgEncoder.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <array>

namespace lumigrab {
namespace {

// Sizes of a five-megapixel document camera, largest first.
const std::array<cv::Size, 9> kResolutions = {{{2592, 1944},
                                               {2048, 1536},
                                               {1920, 1080},
                                               {1600, 1200},
                                               {1280, 960},
                                               {1280, 720},
                                               {1024, 768},
                                               {800, 600},
                                               {640, 480}}};

// Inclusive bounds from the class constants; SetResolution accepts any size within them, not only
// the listed ones, e.g. 100x3000.
bool IsSupportedSize(cv::Size size) {
    return size.width >= CVirtualDocumentCamera::kMinSide &&
           size.height >= CVirtualDocumentCamera::kMinSide &&
           size.width <= CVirtualDocumentCamera::kMaxSide &&
           size.height <= CVirtualDocumentCamera::kMaxSide;
}

// Quality is clamped to 1 to 100 and sigma to 0 to 40. At least one noise variant is kept so
// ProduceFrame's modulo never divides by zero. framesPerSecond is not touched here.
VirtualCameraOptions Sanitised(VirtualCameraOptions options) {
    options.jpegQuality = std::clamp(options.jpegQuality, 1, 100);
    options.noiseVariants = std::max(1, options.noiseVariants);
    options.noiseSigma = std::clamp(options.noiseSigma, 0.0, 40.0);
    return options;
}

}  // namespace

// options_ is declared before noise_ and key_, so both are built from the sanitised values; the
// key starts at page 0, not the empty plate, at the option size.
CVirtualDocumentCamera::CVirtualDocumentCamera(const VirtualCameraOptions& options)
    : CPacedMjpegSource(options.framesPerSecond),
      options_(Sanitised(options)),
      noise_(options_.seed, options_.noiseSigma),
      key_{0, options_.size} {}

CVirtualDocumentCamera::~CVirtualDocumentCamera() {
    // Stopped here because the producer calls ProduceFrame, which uses members of this class that
    // are destroyed before the base destructor runs.
    StopProducer();
}

int CVirtualDocumentCamera::ListDeviceNames(std::vector<std::string>& names) {
    names.assign(1, kDeviceName);
    return 1;
}

// The ids are ignored: there is always exactly one device.
int CVirtualDocumentCamera::CountDevices(const std::string&, const std::string&) {
    return 1;
}

bool CVirtualDocumentCamera::GetDeviceName(const std::string&, const std::string&, int index,
                                           std::string& deviceName) {
    if (index != 0)
        return false;
    deviceName = kDeviceName;
    return true;
}

int CVirtualDocumentCamera::CountResolutions() {
    return static_cast<int>(kResolutions.size());
}

int CVirtualDocumentCamera::CountResolutions(const std::string&, const std::string&, int) {
    return CountResolutions();
}

int CVirtualDocumentCamera::GetResolution(int ordinal, int& width, int& height) {
    if (ordinal < 0 || ordinal >= CountResolutions())
        return -1;
    width = kResolutions[ordinal].width;
    height = kResolutions[ordinal].height;
    return 0;
}

int CVirtualDocumentCamera::GetResolution(const std::string&, const std::string&, int, int ordinal,
                                          int& width, int& height) {
    return GetResolution(ordinal, width, height);
}

HRESULT CVirtualDocumentCamera::SetResolution(int width, int height) {
    if (!IsSupportedSize({width, height}))
        return E_FAIL;
    std::lock_guard lock(mutex_);
    key_.size = {width, height};
    return S_OK;
}

void CVirtualDocumentCamera::GetCurrentResolution(int& width, int& height) {
    std::lock_guard lock(mutex_);
    width = key_.size.width;
    height = key_.size.height;
}

HRESULT CVirtualDocumentCamera::SelectResolution(int ordinal) {
    int width = 0, height = 0;
    // Ordinals 0 to 8 are valid; any other gives E_FAIL without changing the size.
    if (GetResolution(ordinal, width, height) != 0)
        return E_FAIL;
    return SetResolution(width, height);
}

// Noise field 0 is written into a fresh Mat, so the shared scene picture stays unchanged; rotation
// is applied after the noise.
cv::Mat CVirtualDocumentCamera::CaptureStill() {
    if (GetState() == kSourceNotSetUp)
        return {};
    const std::shared_ptr<const DeskScene> scene = CurrentScene();
    cv::Mat still;
    noise_.Apply(scene->picture, 0, still);
    TurnByRotation(still);
    return still;
}

void CVirtualDocumentCamera::LayDownPage(int page) {
    if (page < 0)
        return;
    std::lock_guard lock(mutex_);
    key_.page = page;
}

void CVirtualDocumentCamera::LayDownNextPage() {
    std::lock_guard lock(mutex_);
    // From the empty plate the next page is 0; otherwise the page number rises by one with no
    // upper bound.
    key_.page = key_.page == kEmptyPlate ? 0 : key_.page + 1;
}

void CVirtualDocumentCamera::ClearPlate() {
    std::lock_guard lock(mutex_);
    key_.page = kEmptyPlate;
}

int CVirtualDocumentCamera::CurrentPage() const {
    std::lock_guard lock(mutex_);
    return key_.page;
}

HRESULT CVirtualDocumentCamera::Open(const std::string&) {
    std::lock_guard lock(mutex_);
    // Only the current size is checked; the device name is ignored.
    return IsSupportedSize(key_.size) ? S_OK : E_FAIL;
}

EncodedFrame CVirtualDocumentCamera::ProduceFrame(std::uint64_t sequence) {
    const std::shared_ptr<const DeskScene> scene = CurrentScene();
    // The pointer comparison drops the cached variants whenever a new scene object arrives, so
    // each scene is encoded at most noiseVariants times. E.g. with 8 variants, sequence 10 reuses
    // variant 2, encoded at sequence 2.
    if (scene != encodedScene_) {
        encodedScene_ = scene;
        variants_.assign(options_.noiseVariants, EncodedFrame{});
    }
    const std::size_t variant = sequence % variants_.size();
    EncodedFrame& frame = variants_[variant];
    if (frame.empty()) {
        cv::Mat noisy;
        noise_.Apply(scene->picture, variant, noisy);
        frame = {EncodeMjpgFrame(noisy, options_.jpegQuality), noisy.cols, noisy.rows};
    }
    return frame;
}

std::shared_ptr<const DeskScene> CVirtualDocumentCamera::CurrentScene() {
    SceneKey wanted;
    {
        std::lock_guard lock(mutex_);
        // Reused only when a scene exists and was rendered for the current key.
        if (scene_ && sceneKey_ == key_)
            return scene_;
        wanted = key_;
    }
    // Rendering takes a while at full size: do it outside the lock so requests never wait.
    auto scene = std::make_shared<const DeskScene>(
        RenderDeskScene({options_.seed, wanted.page, wanted.size}));
    // A key change made during rendering is picked up on the next call, since sceneKey_ records
    // the key that was rendered.
    std::lock_guard lock(mutex_);
    scene_ = scene;
    sceneKey_ = wanted;
    return scene;
}

}  // namespace lumigrab
