/*
 * Implements a remote camera source. Run starts a receiver thread that repeatedly connects to the
 * stored server, sends a GET for the camera's multipart stream, and passes each complete JPEG part
 * from MultipartReader to HandOver, which decodes it into the FrameSlot. When a stream cannot
 * start or ends, the thread paints an unreachable frame into the slot and waits kReconnectInterval
 * before retrying, until Stop sets stop_ and interrupts the live connection under stopMutex_.
 * Resolution queries, image grabs and resolution changes are separate one-off POST exchanges, and
 * query results are cached per address text and camera index. Run refuses to start while
 * cameraIndex_ is negative, and SetupVideo is what sets it here.
 */
#include "camera/http/TcpRemoteData.h"

#include "camera/frame/FrameSlot.h"
#include "camera/frame/JpegDecoder.h"
#include "camera/http/Base64.h"
#include "camera/http/CameraServerJson.h"
#include "camera/http/HttpTrace.h"
#include "camera/http/MultipartReader.h"
#include "camera/http/PostRequest.h"
#include "camera/http/RemoteAddress.h"
#include "camera/http/TcpConnection.h"
#include "camera/http/UnreachableFrame.h"

#include <opencv2/imgproc.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace lumigrab {
namespace {

constexpr std::size_t kReceiveCapacity = 262144;
constexpr std::size_t kQueryReplyCapacity = 4096;
constexpr std::size_t kImageReplyCapacity = 5242880;
constexpr const char* kStreamRequestTail =
    " HTTP/1.1\r\nAccept: image/webp, image/*, */*\r\nAccept-Language: zh-cn\r\nUser-Agent: "
    "Tamsel's Browser <0.1>\r\nConnection: Keep-Alive\r\n\r\n";

// Example: camera 1 gives "GET /video=stream&camidx=1 HTTP/1.1..." and kSignatureStreamIndex gives
// "/sign=stream" instead.
std::string StreamRequest(int cameraIndex) {
    const std::string path = cameraIndex == kSignatureStreamIndex
                                 ? "/sign=stream"
                                 : "/video=stream&camidx=" + std::to_string(cameraIndex);
    return "GET " + path + kStreamRequestTail;
}

}  // namespace

CTcpRemoteData::CTcpRemoteData() = default;

CTcpRemoteData::~CTcpRemoteData() {
    Stop();
}

std::string CTcpRemoteData::StoredAddress() const {
    return host_ + ':' + std::to_string(port_);
}

HRESULT CTcpRemoteData::SetupVideo(const std::string& vid, const std::string& pid,
                                   const std::string&, const StillCaptureNotify&, bool, int) {
    constexpr const char* kName = "CTcpRemoteData::SetupVideo";
    // Stopped first so the receiver thread never reads host_, port_ or cameraIndex_ while they
    // change.
    Stop();
    HttpTrace("%s (%d), ", kName, __LINE__);
    // A text without a colon keeps the current port_, so a bare host reuses the last port.
    const std::optional<ServerAddress> address = ParseServerAddress(vid, port_);
    if (!address) {
        HttpTrace("%s (%d), ERROR : address", kName, __LINE__);
        return E_FAIL;
    }
    host_ = address->host;
    port_ = address->port;
    const std::optional<int> index = ParseCameraIndexText(pid);
    if (!index) {
        HttpTrace("%s (%d), ERROR : camera index", kName, __LINE__);
        return E_FAIL;
    }
    cameraIndex_ = *index;
    // Cleared so the check below always queries the server afresh for the new address and index.
    cache_.sizes.clear();
    // The signature stream has no resolution list, so setup ends here without a query.
    if (cameraIndex_ == kSignatureStreamIndex)
        return S_OK;
    if (!QueryResolutions(vid, pid) || cache_.sizes.empty())
        return E_FAIL;
    // A size requested through SetResolution before the server was known is sent now.
    if (resolutionPending_ && pendingWidth_ > 0 && pendingHeight_ > 0) {
        SetResolution(pendingWidth_, pendingHeight_);
        resolutionPending_ = false;
    }
    return S_OK;
}

bool CTcpRemoteData::QueryResolutions(const std::string& address, const std::string& cameraText) {
    constexpr const char* kName = "CTcpRemoteData::QueryResolutions";
    // An unreadable index text falls back to camera 0, both for the query and for the cache key.
    const int index = ParseCameraIndexText(cameraText).value_or(0);
    if (!cache_.sizes.empty() && cache_.address == address && cache_.cameraIndex == index)
        return true;
    const std::optional<ServerAddress> server = ParseServerAddress(address, kDefaultServerPort);
    if (!server)
        return false;
    const std::optional<std::string> reply =
        PostRequest("/param=get", ResolutionQueryBody(index),
                    {server->host, server->port, kConnectTimeout}, kQueryReplyCapacity);
    if (!reply)
        return false;
    HttpTrace("%s (%d), %s", kName, __LINE__, reply->c_str());
    std::optional<std::vector<cv::Size>> sizes = ParseResolutionReply(*reply);
    if (!sizes)
        return false;
    cache_.address = address;
    cache_.cameraIndex = index;
    cache_.sizes = std::move(*sizes);
    return true;
}

void CTcpRemoteData::SetFrameSlot(FrameSlot* slot) {
    std::lock_guard lock(slotMutex_);
    slot_ = slot;
}

bool CTcpRemoteData::Run() {
    if (cameraIndex_ < 0)
        return false;
    // A thread that is already running makes Run succeed without starting a second one.
    if (receiver_.joinable())
        return true;
    {
        // Reset under the mutex before the thread starts, so the true left by the last Stop cannot
        // end the new thread at once.
        std::lock_guard lock(stopMutex_);
        stop_ = false;
    }
    unreachable_ = false;
    receiver_ = std::thread([this] { ReceiveLoop(); });
    state_ = kSourceRunning;
    return true;
}

bool CTcpRemoteData::Stop() {
    if (!receiver_.joinable())
        return true;
    {
        std::lock_guard lock(stopMutex_);
        // Interrupting under stopMutex_ matches StreamOnce, which sets and clears connection_
        // under the same mutex, so the pointer never refers to a destroyed connection here.
        stop_ = true;
        if (connection_ != nullptr)
            connection_->Interrupt();
    }
    // Wakes a receiver that is waiting between retries rather than blocked in a receive.
    stopRequested_.notify_all();
    receiver_.join();
    state_ = kSourceSetUp;
    unreachable_ = false;
    return true;
}

void CTcpRemoteData::ReceiveLoop() {
    constexpr const char* kName = "CTcpRemoteData::GetVideoDateThread";
    HttpTrace("%s (%d), In GetVideoDateThread", kName, __LINE__);
    while (true) {
        // streamed is true once a connection was made and the request sent, even if no frame
        // arrived; it only chooses the trace wording.
        const bool streamed = StreamOnce();
        {
            std::lock_guard lock(stopMutex_);
            if (stop_)
                break;
        }
        // Once per outage: the retries themselves stay out of the trace.
        if (!unreachable_) {
            HttpTrace("%s (%d), %s %s, retrying", kName, __LINE__, StoredAddress().c_str(),
                      streamed ? "lost" : "cannot be reached");
        }
        unreachable_ = true;
        // Every failed attempt repaints the unreachable frame, sized like the last decoded frame.
        ShowUnreachable();
        if (!WaitBeforeRetry())
            break;
    }
    HttpTrace("%s (%d), Out GetVideoDateThread", kName, __LINE__);
}

bool CTcpRemoteData::WaitBeforeRetry() {
    std::unique_lock lock(stopMutex_);
    // wait_for with a predicate returns true when stop_ became true, so this gives false on Stop
    // and true once the interval has passed.
    return !stopRequested_.wait_for(lock, kReconnectInterval, [this] { return stop_; });
}

bool CTcpRemoteData::StreamOnce() {
    constexpr const char* kName = "CTcpRemoteData::GetVideoDateThread";
    TcpConnection connection;
    {
        std::lock_guard lock(stopMutex_);
        if (stop_)
            return false;
        // Set only while stop_ is false: a Stop after this point finds the connection and
        // interrupts it, and a Stop before it makes this return at once.
        connection_ = &connection;
    }
    // Clears connection_ on every return path before the local connection is destroyed.
    struct Forget {
        CTcpRemoteData& source;
        ~Forget() {
            std::lock_guard lock(source.stopMutex_);
            source.connection_ = nullptr;
        }
    } forget{*this};

    if (!connection.Connect(host_, port_, kConnectTimeout)) {
        if (!unreachable_)
            HttpTrace("%s (%d), ERROR : INVALID_SOCKET ", kName, __LINE__);
        return false;
    }
    const std::string request = StreamRequest(cameraIndex_);
    if (!connection.SendAll(request.data(), request.size())) {
        HttpTrace("%s (%d), ERROR : send", kName, __LINE__);
        return false;
    }
    HttpTrace("%s (%d), Reading data ... ...", kName, __LINE__);

    MultipartReader reader;
    std::vector<uint8_t> received(kReceiveCapacity);
    bool announced = false;
    while (true) {
        const long count = connection.Receive(received.data(), received.size());
        // 0 means the server closed; a negative count is a time-out, an error, or Stop's
        // interruption, and only the interruption stays out of the trace.
        if (count < 1) {
            if (connection.error() != ECANCELED) {
                HttpTrace("%s (%d), ERROR : recv, code (%d) ", kName, __LINE__,
                          count == 0 ? 0 : connection.error());
            }
            break;
        }
        reader.Feed(received.data(), static_cast<std::size_t>(count),
                    [&](const uint8_t* jpeg, std::size_t length) {
                        if (!announced) {
                            HttpTrace("%s (%d), streaming from %s", kName, __LINE__,
                                      StoredAddress().c_str());
                            announced = true;
                        }
                        // A frame ends the outage, so the next failure is traced again.
                        unreachable_ = false;
                        HandOver(jpeg, length);
                    });
    }
    if (!connection.Close())
        HttpTrace("%s (%d), ERROR : SOCKET_ERROR ", kName, __LINE__);
    return true;
}

void CTcpRemoteData::HandOver(const uint8_t* jpeg, std::size_t length) {
    // Frames the preview has not taken yet are dropped before decoding: a slow consumer
    // costs no decoding time.
    std::lock_guard lock(slotMutex_);
    // Holding slotMutex_ through decoding keeps SetFrameSlot from swapping the slot in the middle
    // of a frame.
    if (slot_ == nullptr || !slot_->IsWritable())
        return;
    // Each receiver thread keeps its own decoder across frames and reconnections.
    thread_local JpegDecoder decoder;
    if (!decoder.Start(jpeg, length))
        return;
    const int width = decoder.Width();
    const int height = decoder.Height();
    // Three bytes per pixel: a 640 by 480 frame reserves 921600 bytes.
    const int32_t bytes = width * height * 3;
    uint8_t* rows = slot_->Reserve(bytes);
    if (rows == nullptr) {
        decoder.Abort();
        return;
    }
    bool decoded = false;
    // Three-channel output decodes straight into the slot's rows; any other count is decoded into
    // a separate grey plane, then cvtColor writes BGR into the slot's memory through the Mat that
    // wraps rows.
    if (decoder.Channels() == 3) {
        decoded = decoder.Finish(rows, static_cast<std::size_t>(width) * 3);
    } else {
        cv::Mat grey(height, width, CV_8UC1);
        decoded = decoder.Finish(grey.data, grey.step);
        if (decoded) {
            cv::Mat bgr(height, width, CV_8UC3, rows);
            cv::cvtColor(grey, bgr, cv::COLOR_GRAY2BGR);
        }
    }
    if (!decoded)
        return;  // skipped: the slot stays writable
    // Remembered so the unreachable frame keeps the size of the stream.
    lastFrameSize_ = {width, height};
    slot_->Publish(bytes, width, height, kSubtypeDecodedBGR);
}

void CTcpRemoteData::ShowUnreachable() {
    // Rendered before taking slotMutex_, so the lock is held only for the copy into the slot.
    const cv::Mat frame = RenderUnreachableFrame(lastFrameSize_, StoredAddress());
    std::lock_guard lock(slotMutex_);
    if (slot_ != nullptr) {
        slot_->Fill(frame.data, static_cast<int32_t>(frame.total() * 3), frame.cols, frame.rows,
                    kSubtypeDecodedBGR);
    }
}

int CTcpRemoteData::CountResolutions() {
    // The address text is rebuilt from the stored host and port, so the cache key here is always
    // HOST:PORT.
    if (host_.empty() || !QueryResolutions(StoredAddress(), std::to_string(cameraIndex_)))
        return -1;
    return static_cast<int>(cache_.sizes.size());
}

int CTcpRemoteData::CountResolutions(const std::string& vid, const std::string& pid, int) {
    if (!QueryResolutions(vid, pid))
        return -1;
    return static_cast<int>(cache_.sizes.size());
}

int CTcpRemoteData::GetResolution(int ordinal, int& width, int& height) {
    if (host_.empty())
        return -1;
    // The stored server and camera go through their text forms so both overloads share
    // QueryResolutions and its cache.
    return GetResolution(StoredAddress(), std::to_string(cameraIndex_), 0, ordinal, width, height);
}

int CTcpRemoteData::GetResolution(const std::string& vid, const std::string& pid, int, int ordinal,
                                  int& width, int& height) {
    if (!QueryResolutions(vid, pid) || ordinal < 0 ||
        ordinal >= static_cast<int>(cache_.sizes.size())) {
        return -1;
    }
    width = cache_.sizes[static_cast<std::size_t>(ordinal)].width;
    height = cache_.sizes[static_cast<std::size_t>(ordinal)].height;
    return 0;
}

int CTcpRemoteData::CountDevices(const std::string& vid, const std::string& pid) {
    // A server that answers with at least one resolution counts as one device.
    return QueryResolutions(vid, pid) && !cache_.sizes.empty() ? 1 : 0;
}

cv::Mat CTcpRemoteData::GrabServerImage() {
    if (cameraIndex_ < 0)
        return {};
    const std::optional<std::string> reply =
        PostRequest("/video=grabimage", GrabImageBody(cameraIndex_, rotation()),
                    {host_, port_, kConnectTimeout}, kImageReplyCapacity);
    if (!reply)
        return {};
    const std::optional<std::string> base64 = ParseGrabImageReply(*reply);
    if (!base64)
        return {};
    const std::vector<uint8_t> jpeg = DecodeBase64(*base64);
    cv::Mat image = DecodeJpegFrame(jpeg.data(), jpeg.size());
    // A grey result is expanded so it comes back as BGR like streamed frames.
    if (!image.empty() && image.channels() == 1)
        cv::cvtColor(image, image, cv::COLOR_GRAY2BGR);
    return image;
}

HRESULT CTcpRemoteData::SetResolution(int width, int height) {
    pendingWidth_ = width;
    pendingHeight_ = height;
    // Without a server or camera, the size is only stored and 1 is returned; SetupVideo later
    // sends it, but only when width and height are both positive.
    if (host_.empty() || cameraIndex_ < 0 || width < 0 || height < 0) {
        resolutionPending_ = true;
        return 1;
    }
    const std::optional<std::string> reply =
        PostRequest("/param=set", SetResolutionBody(width, height, cameraIndex_),
                    {host_, port_, kConnectTimeout}, kQueryReplyCapacity);
    // Any reply counts as success; its body is not inspected.
    return reply ? S_OK : E_FAIL;
}

void CTcpRemoteData::GetCurrentResolution(int&, int&) {}

int CTcpRemoteData::GetState() {
    return state_;
}

}  // namespace lumigrab
