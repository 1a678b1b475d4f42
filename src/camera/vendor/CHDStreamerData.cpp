/*
 * Runs one vendor camera through the library wrapper: SetupVideo stores the device name, Run
 * connects and opens the stream, and two threads then cooperate until Stop. The polling thread
 * asks the library for frames and copies one JPEG at a time into handOver_, publishing it by
 * setting handOverLength_. The decoding thread decodes that buffer into latest_ and the attached
 * frame slot, then sets the length back to zero to free the buffer. Resolution and property calls
 * use the running handle; the vid-based queries connect only for the call when nothing runs.
 */
#include "camera/vendor/CHDStreamerData.h"

#include "camera/frame/BGR24Data.h"
#include "camera/frame/FrameSlot.h"
#include "camera/frame/JpegDecoder.h"

#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace lumigrab {
namespace {

// One byte less than the 20-byte name field of a scan entry.
constexpr std::size_t kMaxNameBytes = 19;
// The decoding thread looks for a new frame this often.
constexpr std::chrono::milliseconds kDecodeWait{1};

// Copies through memcpy, so the record may be unaligned; the value is read in host byte order.
std::int32_t ReadInt32(const unsigned char* bytes) {
    std::int32_t value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

}  // namespace

CCHDStreamerData::CCHDStreamerData(const std::string& libraryName)
    : library_(std::make_unique<ChdWmpLibrary>(libraryName)) {}

CCHDStreamerData::~CCHDStreamerData() {
    Stop();
}

HRESULT CCHDStreamerData::SetupVideo(const std::string&, const std::string&,
                                     const std::string& deviceName, const StillCaptureNotify&, bool,
                                     int) {
    // Returns 1 when the library could not be loaded or no name was given; the previous state
    // stays as it was.
    if (!library_->Loaded() || deviceName.empty())
        return 1;
    // Closes any running stream before the name changes, so the threads never work with a handle
    // for a different device.
    Stop();
    name_ = deviceName.substr(0, kMaxNameBytes);
    state_ = kSourceSetUp;
    return S_OK;
}

void CCHDStreamerData::SetFrameSlot(FrameSlot* slot) {
    std::lock_guard lock(slotMutex_);
    slot_ = slot;
}

bool CCHDStreamerData::Connect(const std::string& name, std::int32_t& handle) {
    const std::int32_t status =
        library_->Functions().ConnectDevice(&handle, name.c_str(), kClientText);
    if (status != 0) {
        std::printf("connect fail, error code:%d\n", status);
        return false;
    }
    return true;
}

bool CCHDStreamerData::Run() {
    const ChdWmpFunctions& f = library_->Functions();
    // A second Run starts no new threads and only reports whether the first reached the running
    // state.
    if (threadsStarted_)
        return state_ == kSourceRunning;
    // Resolution stops at the first missing name: with Disconnect, everything the threads
    // call is there.
    if (state_ != kSourceSetUp || f.Serial_Begin == nullptr || f.Disconnect == nullptr)
        return false;
    if (!Connect(name_, handle_))
        return false;
    // A stream that cannot be opened is disconnected at once, so a failed Run leaves no open
    // connection behind.
    if (const std::int32_t status = f.Video_Begin(handle_); status != 0) {
        std::printf("open video stream fail, error code:%d\n", status);
        f.Disconnect(handle_);
        return false;
    }
    connected_ = true;
    lost_ = false;
    // Applies a size that SetResolution stored while no connection existed. This needs connected_
    // and handle_ set, so it comes after the connection is made and before the threads start.
    if (rememberedWidth_ > 0 && rememberedHeight_ > 0)
        ApplyResolution(rememberedWidth_, rememberedHeight_);
    // Cleared before the threads start; otherwise they would see the true value left by the last
    // Stop and exit at once.
    stop_ = false;
    threadsStarted_ = true;
    poller_ = std::thread([this] { PollLoop(); });
    decoder_ = std::thread([this] { DecodeLoop(); });
    state_ = kSourceRunning;
    return true;
}

bool CCHDStreamerData::Stop() {
    // Stop is harmless when nothing runs, so the destructor and SetupVideo can call it freely.
    if (threadsStarted_) {
        stop_ = true;
        // The polling thread itself ends the stream and disconnects. After both joins the handle
        // is closed.
        decoder_.join();
        poller_.join();
        threadsStarted_ = false;
        // Discards a frame that was copied but not yet decoded, so the next Run starts with a free
        // hand-over buffer.
        handOverLength_ = 0;
        state_ = kSourceSetUp;
        // A remembered size applies to one run only; it is cleared when the run stops.
        rememberedWidth_ = 0;
        rememberedHeight_ = 0;
        std::printf("CCHDStreamerData::Stop\n");
    }
    return true;
}

void CCHDStreamerData::PollLoop() {
    const ChdWmpFunctions& f = library_->Functions();
    int timeouts = 0;
    // Each Poll blocks for up to kChdPollMilliseconds, so stop_ is checked at least that often.
    while (!stop_) {
        std::int32_t flags = 0;
        const std::int32_t status = f.Poll(handle_, &flags, kChdPollMilliseconds);
        if (status == kChdTimeout) {
            std::printf("CHD_RET_TIMEOUT \n");
            // Only consecutive time-outs count: 49 time-outs and then a successful poll start the
            // count again. The 50th in a row, about 25 s at 500 ms per poll, marks the connection
            // lost.
            if (++timeouts >= kTimeoutsBeforeLost) {
                lost_ = true;
                break;
            }
            continue;
        }
        if (status == kChdConnectionLost) {
            lost_ = true;
            break;
        }
        // Other non-zero statuses neither count as time-outs nor reset the count.
        if (status != 0)
            continue;
        timeouts = 0;
        if ((flags & kChdParametersChanged) != 0 && f.GetParamChangeType != nullptr) {
            std::int32_t type = 0;
            f.GetParamChangeType(handle_, &type);
            std::printf("parameter change type: %d\n", type);
        }
        if ((flags & kChdFrameReady) == 0)
            continue;
        unsigned char* record = nullptr;
        // A failed request ends the loop without setting lost_, so PollDeviceEvent keeps reporting
        // 0.
        if (f.Video_RequestVideoData(handle_, &record) != 0)
            break;
        // A frame that comes while the previous one is still being decoded is given back
        // undecoded.
        if (record != nullptr && handOverLength_ == 0) {
            // The record holds its byte count at kChdFrameLengthOffset and the JPEG bytes from
            // kChdFrameDataOffset. Records with a length of zero or less are not handed over.
            const std::int32_t length = ReadInt32(record + kChdFrameLengthOffset);
            if (length > 0) {
                handOver_.assign(record + kChdFrameDataOffset,
                                 record + kChdFrameDataOffset + length);
                // Stored only after the bytes are in place, because the decoding thread reads
                // handOver_ as soon as it sees a non-zero length.
                handOverLength_ = static_cast<std::size_t>(length);
            }
        }
        // The library owns the record, so it is given back whether or not it was copied.
        f.Video_ReleaseVideoData(handle_, record);
    }
    // Cleared before the handle is closed, so Connected() callers such as WithConnection connect
    // on their own from now on.
    connected_ = false;
    f.Video_End(handle_);
    f.Disconnect(handle_);
    std::printf("Exit Client2ServerThread\n");
}

void CCHDStreamerData::DecodeLoop() {
    while (!stop_) {
        // Read once, so the decode uses the length that was published together with the buffer.
        const std::size_t length = handOverLength_;
        if (length == 0) {
            std::this_thread::sleep_for(kDecodeWait);
            continue;
        }
        cv::Mat picture = DecodeJpegFrame(handOver_.data(), length);
        // The decoder may return a one-channel picture; converting it makes both latest_ and the
        // slot always receive three-channel BGR.
        if (!picture.empty() && picture.channels() == 1)
            cv::cvtColor(picture, picture, cv::COLOR_GRAY2BGR);
        if (!picture.empty()) {
            {
                std::lock_guard lock(frameMutex_);
                // Copies under frameMutex_, so FillPackedFrame and GetFrame never see a
                // half-written frame.
                picture.copyTo(latest_);
            }
            std::lock_guard lock(slotMutex_);
            if (slot_ != nullptr) {
                // The byte count is total() pixels times three channels.
                slot_->Fill(picture.data, static_cast<int32_t>(picture.total() * 3), picture.cols,
                            picture.rows, kSubtypeDecodedBGR);
            }
        }
        // Cleared even when decoding failed, so a bad frame does not block the hand-over. Frames
        // that arrived during the decode were already released undecoded.
        handOverLength_ = 0;
    }
    std::printf("Exit ClientDecodeThd\n");
}

template <typename Work>
int CCHDStreamerData::WithConnection(const std::string& name, int failure, Work work) {
    // With a running stream the work uses handle_ and nothing is connected or closed here.
    if (Connected())
        return work(handle_);
    if (library_->Functions().ConnectDevice == nullptr)
        return failure;
    std::int32_t handle = 0;
    if (!Connect(name, handle))
        return failure;
    // A connection made only for this call is closed again after the work, whatever the work
    // returned.
    const int result = work(handle);
    library_->Functions().Disconnect(handle);
    return result;
}

int CCHDStreamerData::FillSizes(std::int32_t handle) {
    // The list is filled once; later calls, even with another handle, return the cached sizes.
    if (sizesFilled_)
        return 0;
    if (library_->Functions().Video_GetAbility == nullptr)
        return -1;
    // kChdAbilityGroups times kChdAbilityGroupBytes: 4 groups of 100 bytes.
    unsigned char ability[kChdAbilityGroups * kChdAbilityGroupBytes] = {};
    if (const std::int32_t status = library_->Functions().Video_GetAbility(handle, ability);
        status != 0) {
        return status;
    }
    for (std::size_t group = 0; group < kChdAbilityGroups; ++group) {
        const unsigned char* start = ability + group * kChdAbilityGroupBytes;
        // Groups whose first 32-bit word is zero are skipped.
        if (ReadInt32(start) == 0)
            continue;
        for (std::size_t entry = 0; entry < kChdAbilityEntries; ++entry) {
            // Entries start after the 4-byte enable word, 8 bytes apart: 4 + 12 × 8 = 100 bytes
            // fills the group. Example: packed 83886800 gives width 83886800 >> 16 = 1280 and
            // height 83886800 & 0xFFFF = 720.
            const auto packed = static_cast<std::uint32_t>(ReadInt32(start + 4 + entry * 8));
            const int width = static_cast<int>(packed >> 16);
            const int height = static_cast<int>(packed & 0xFFFF);
            // Empty entries are dropped. A size listed in several enabled groups is added once per
            // group.
            if (width > 0 && height > 0)
                sizes_.emplace_back(width, height);
        }
    }
    sizesFilled_ = true;
    return 0;
}

int CCHDStreamerData::CountResolutions() {
    // Uses handle_ directly; returns the library status or -1 when the ability function is
    // missing.
    if (const int status = FillSizes(handle_); status != 0)
        return status;
    return static_cast<int>(sizes_.size());
}

int CCHDStreamerData::CountResolutions(const std::string& vid, const std::string&, int) {
    return WithConnection(vid, -1, [this](std::int32_t handle) {
        return FillSizes(handle) == 0 ? static_cast<int>(sizes_.size()) : -1;
    });
}

int CCHDStreamerData::GetResolution(int ordinal, int& width, int& height) {
    // Returns -1 for an ordinal outside the list, including while the list has not been filled
    // yet.
    if (ordinal < 0 || ordinal >= static_cast<int>(sizes_.size()))
        return -1;
    width = sizes_[static_cast<std::size_t>(ordinal)].width;
    height = sizes_[static_cast<std::size_t>(ordinal)].height;
    return 0;
}

int CCHDStreamerData::GetResolution(const std::string& vid, const std::string&, int, int ordinal,
                                    int& width, int& height) {
    return WithConnection(vid, -1, [&](std::int32_t handle) {
        return FillSizes(handle) == 0 ? GetResolution(ordinal, width, height) : -1;
    });
}

int CCHDStreamerData::CountDevices(const std::string& vid, const std::string&) {
    return WithConnection(vid, 0, [this](std::int32_t handle) {
        // One device exists when the named device connects and reports at least one size; every
        // failure counts as 0 devices.
        return FillSizes(handle) == 0 && !sizes_.empty() ? 1 : 0;
    });
}

HRESULT CCHDStreamerData::ApplyResolution(int width, int height) {
    if (library_->Functions().Video_SetResolu == nullptr)
        return 1;
    // Example: 1920 × 1080 travels as 1920 × 65536 + 1080 = 125830200.
    return library_->Functions().Video_SetResolu(handle_, width * 65536 + height) == 0 ? S_OK : 1;
}

HRESULT CCHDStreamerData::SetResolution(int width, int height) {
    if (library_->Functions().Video_SetResolu == nullptr)
        return 1;
    // Without a connection the size is only stored and S_OK is returned; Run applies it once the
    // stream is open.
    if (Connected())
        return ApplyResolution(width, height);
    rememberedWidth_ = width;
    rememberedHeight_ = height;
    return S_OK;
}

void CCHDStreamerData::GetCurrentResolution(int& width, int& height) {
    std::int32_t packed = 0;
    // Reports 0 × 0 when no stream runs or the library refuses.
    if (!Connected() || library_->Functions().Video_GetResolu == nullptr ||
        library_->Functions().Video_GetResolu(handle_, &packed) != 0) {
        width = 0;
        height = 0;
        return;
    }
    // Shifts an unsigned copy so a width with the high bit set does not carry the sign into the
    // result.
    width = static_cast<int>(static_cast<std::uint32_t>(packed) >> 16);
    height = static_cast<int>(packed & 0xFFFF);
}

HRESULT CCHDStreamerData::SelectResolution(int ordinal) {
    // The ordinal indexes the list filled by FillSizes; returns 1 when it is outside that list.
    if (ordinal < 0 || ordinal >= static_cast<int>(sizes_.size()))
        return 1;
    const cv::Size size = sizes_[static_cast<std::size_t>(ordinal)];
    return SetResolution(size.width, size.height);
}

HRESULT CCHDStreamerData::GetCameraProperty(long property, long& value, long& flags) {
    const ChdWmpFunctions& f = library_->Functions();
    // Only property 4 (exposure) is supported; any other property returns E_FAIL.
    if (property != kExposureProperty || f.Video_GetVideoCtrl == nullptr)
        return E_FAIL;
    ChdVideoControl control;
    if (f.Video_GetVideoCtrl(handle_, kExposureControl, &control) != 0)
        return 1;
    value = control.curval;
    flags = control.flags;
    return S_OK;
}

HRESULT CCHDStreamerData::GetCameraPropertyRange(long property, PropertyRange& range) {
    const ChdWmpFunctions& f = library_->Functions();
    if (property != kExposureProperty || f.Video_GetVideoCtrl == nullptr)
        return E_FAIL;
    ChdVideoControl control;
    if (f.Video_GetVideoCtrl(handle_, kExposureControl, &control) != 0)
        return 1;
    // Fills all five range fields from the single control record.
    range = {control.minimum, control.maximum, control.step, control.defaultValue, control.flags};
    return S_OK;
}

HRESULT CCHDStreamerData::SetCameraProperty(long property, long value) {
    const ChdWmpFunctions& f = library_->Functions();
    if (property != kExposureProperty || f.Video_GetVideoCtrl == nullptr ||
        f.Video_SetVideoCtrl == nullptr) {
        return E_FAIL;
    }
    ChdVideoControl control;
    // Reads the current record first, so only curval changes and the other fields go back to the
    // library as it returned them.
    if (f.Video_GetVideoCtrl(handle_, kExposureControl, &control) != 0)
        return 1;
    control.curval = static_cast<std::int32_t>(value);
    return f.Video_SetVideoCtrl(handle_, kExposureControl, &control) == 0 ? S_OK : 1;
}

bool CCHDStreamerData::PollDeviceEvent(long& event) {
    if (name_.empty())
        return false;
    // lost_ is set by the polling thread and cleared only by the next Run, so the loss stays
    // reported after the threads end.
    event = lost_ ? 1 : 0;
    return true;
}

int CCHDStreamerData::GetState() {
    return state_;
}

bool CCHDStreamerData::FillPackedFrame(tmcam::CBGR24Data& sink) {
    std::lock_guard lock(frameMutex_);
    // Returns false from Stop until the next Run, even though latest_ still holds the last frame.
    if (stop_ || latest_.empty())
        return false;
    cv::Mat bottomUp;
    // Flips vertically, so rows are delivered bottom row first. The lock is held until the sink
    // has the data.
    cv::flip(latest_, bottomUp, 0);
    return sink.SetData(bottomUp.data, bottomUp.cols, bottomUp.rows);
}

cv::Mat CCHDStreamerData::GetFrame() {
    std::lock_guard lock(frameMutex_);
    if (stop_)
        return {};
    // A clone, so the caller's picture is not overwritten by the next copyTo in the decoding
    // thread.
    return latest_.clone();
}

}  // namespace lumigrab
