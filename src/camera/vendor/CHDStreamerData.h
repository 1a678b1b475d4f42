// The vendor streaming camera source: a camera reached only through the vendor library
// (libCHD_WMP.so), identified by the name the catalogue's scan found.
//
// Run connects and opens the stream, then two threads work: the polling thread asks the
// library for frames (500 ms per poll) and copies each JPEG frame into a hand-over buffer when
// that is free; the decoding thread decodes it into the latest frame (read through the
// IGrabData interface) and into the attached frame slot as decoded BGR, so the preview shows
// it. The 50th time-out in a row, or a lost connection, ends the polling; PollDeviceEvent then
// reports the loss.
//
// Threads: the source operations are thread-bound to the facade owner's thread; the IGrabData
// operations may be called from any thread.
#pragma once

#include "camera/GrabData.h"
#include "camera/VideoBaseClass.h"
#include "camera/vendor/ChdWmpLibrary.h"

#include <opencv2/core.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lumigrab {

class CCHDStreamerData : public CVideoBaseClass, public IGrabData {
public:
    // libraryName: the vendor library to load (a name dlopen searches, or a path).
    explicit CCHDStreamerData(const std::string& libraryName = ChdWmpLibrary::kDefaultName);
    ~CCHDStreamerData() override;

    // Camera property 4 (exposure) only, as the library's control 9; E_FAIL for the others,
    // 1 when the library refuses.
    HRESULT SetCameraProperty(long property, long value) override;
    HRESULT GetCameraProperty(long property, long& value, long& flags) override;
    HRESULT GetCameraPropertyRange(long property, PropertyRange& range) override;

    // deviceName: the scanned device's name (cut to 19 bytes). 1 without library or name.
    HRESULT SetupVideo(const std::string& vid, const std::string& pid,
                       const std::string& deviceName, const StillCaptureNotify& notify,
                       bool stillCapture, int index) override;
    void SetFrameSlot(FrameSlot* slot) override;
    bool Run() override;
    bool Stop() override;

    int CountResolutions() override;
    // vid carries the device name.
    int CountResolutions(const std::string& vid, const std::string& pid, int index) override;
    int GetResolution(int ordinal, int& width, int& height) override;
    int GetResolution(const std::string& vid, const std::string& pid, int index, int ordinal,
                      int& width, int& height) override;
    int CountDevices(const std::string& vid, const std::string& pid) override;

    HRESULT SetResolution(int width, int height) override;
    void GetCurrentResolution(int& width, int& height) override;
    HRESULT SelectResolution(int ordinal) override;
    // True once a name is set; event is 1 when the connection was lost, else 0.
    bool PollDeviceEvent(long& event) override;
    int GetState() override;

    // IGrabData
    bool FillPackedFrame(tmcam::CBGR24Data& sink) override;
    cv::Mat GetFrame() override;

    // The fixed client text the library is given when connecting.
    static constexpr const char* kClientText = "lumig";
    static constexpr int kTimeoutsBeforeLost = 50;
    static constexpr long kExposureProperty = 4;
    static constexpr std::int32_t kExposureControl = 9;

private:
    bool Connected() const { return connected_; }
    // Connects with the name; false (printed) on failure.
    bool Connect(const std::string& name, std::int32_t& handle);
    // Fills the size list from the ability record once; 0 or the library's status.
    int FillSizes(std::int32_t handle);
    // Runs work with a connection: the running one, or one made for the call with name.
    template <typename Work>
    int WithConnection(const std::string& name, int failure, Work work);
    HRESULT ApplyResolution(int width, int height);

    void PollLoop();
    void DecodeLoop();

    const std::unique_ptr<ChdWmpLibrary> library_;
    std::string name_;
    std::int32_t handle_ = 0;
    std::atomic<int> state_{kSourceNotSetUp};
    bool threadsStarted_ = false;
    std::atomic<bool> connected_{false};  // the handle is valid (cleared by the polling thread)
    std::atomic<bool> stop_{false};
    std::atomic<bool> lost_{false};
    int rememberedWidth_ = 0;
    int rememberedHeight_ = 0;
    std::vector<cv::Size> sizes_;
    bool sizesFilled_ = false;

    // Hand-over from the polling to the decoding thread: the length is published last.
    std::vector<unsigned char> handOver_;
    std::atomic<std::size_t> handOverLength_{0};

    std::mutex frameMutex_;  // the latest frame
    cv::Mat latest_;
    std::mutex slotMutex_;  // held while a frame is written into the slot
    FrameSlot* slot_ = nullptr;

    std::thread poller_;
    std::thread decoder_;
};

}  // namespace lumigrab
