/*
 * Supplies the neutral answer for every source operation a camera kind does not override. Failures
 * return E_FAIL, false, -1 or an empty picture, counts return 0, and user-interface operations do
 * nothing, so the facade can call any operation on any source.
 */
#include "camera/VideoBaseClass.h"

namespace lumigrab {

CVideoBaseClass::~CVideoBaseClass() = default;

// -1 rather than 0 tells a caller that the kind cannot list identifiers at all, which is different
// from finding none.
int CVideoBaseClass::ListDeviceIds(std::vector<std::string>&) {
    return -1;
}
int CVideoBaseClass::ListDeviceNames(std::vector<std::string>&) {
    return 0;
}
void CVideoBaseClass::ShowFormatPropertyPage(WindowHandle) {}
void CVideoBaseClass::ShowDevicePropertyPage(WindowHandle) {}

HRESULT CVideoBaseClass::SetImageProperty(long, long&) {
    return E_FAIL;
}
HRESULT CVideoBaseClass::GetImageProperty(long, long&, long&) {
    return E_FAIL;
}
HRESULT CVideoBaseClass::GetImagePropertyRange(long, PropertyRange&) {
    return E_FAIL;
}
HRESULT CVideoBaseClass::SetCameraProperty(long, long) {
    return E_FAIL;
}
HRESULT CVideoBaseClass::GetCameraProperty(long, long&, long&) {
    return E_FAIL;
}
HRESULT CVideoBaseClass::GetCameraPropertyRange(long, PropertyRange&) {
    return E_FAIL;
}

HRESULT CVideoBaseClass::SetupVideo(const std::string&, const std::string&, const std::string&,
                                    const StillCaptureNotify&, bool, int) {
    return E_FAIL;
}
void CVideoBaseClass::SetFrameSlot(FrameSlot*) {}
bool CVideoBaseClass::Run() {
    return false;
}
bool CVideoBaseClass::Stop() {
    return false;
}

int CVideoBaseClass::CountResolutions() {
    return 0;
}
int CVideoBaseClass::CountResolutions(const std::string&, const std::string&, int) {
    return 0;
}
bool CVideoBaseClass::ListStreamFormats(std::vector<int>&) {
    return false;
}
bool CVideoBaseClass::ListStreamFormats(const std::string&, const std::string&, int,
                                        std::vector<int>&) {
    return false;
}
// -1 reports that the ordinal does not exist, which for the base holds for every ordinal.
int CVideoBaseClass::GetResolution(int, int&, int&) {
    return -1;
}
int CVideoBaseClass::GetResolution(const std::string&, const std::string&, int, int, int&, int&) {
    return -1;
}

int CVideoBaseClass::CountDevices(const std::string&, const std::string&, const std::string&) {
    return 0;
}
int CVideoBaseClass::CountDevices(const std::string&, const std::string&) {
    return 0;
}
int CVideoBaseClass::CountDevicesByName(const std::string&) {
    return 0;
}
bool CVideoBaseClass::GetDeviceName(const std::string&, const std::string&, int, std::string&) {
    return false;
}

cv::Mat CVideoBaseClass::CaptureStill() {
    return {};
}
cv::Mat CVideoBaseClass::GrabServerImage() {
    return {};
}

HRESULT CVideoBaseClass::SetResolution(int, int) {
    return E_FAIL;
}
// Both outputs are written, so a caller's earlier values are replaced with 0 even when no size is
// known.
void CVideoBaseClass::GetCurrentResolution(int& width, int& height) {
    width = 0;
    height = 0;
}
HRESULT CVideoBaseClass::SelectResolution(int) {
    return E_FAIL;
}

bool CVideoBaseClass::PollDeviceEvent(long&) {
    return false;
}
void CVideoBaseClass::SetCompressedStreamMode(int) {}
void CVideoBaseClass::SetReservedLevel(double) {}
// A source that does not override this always reports that it is not set up.
int CVideoBaseClass::GetState() {
    return kSourceNotSetUp;
}
// The only state the base stores; subclasses read it through rotation() when they turn pictures.
void CVideoBaseClass::SetRotation(int angle) {
    rotation_ = angle;
}
bool CVideoBaseClass::HasStillPin(const std::string&, const std::string&, int) {
    return false;
}
// Ignored by default, so a rate request has no effect on kinds without their own pacing.
void CVideoBaseClass::SetFrameRate(int) {}

}  // namespace lumigrab
