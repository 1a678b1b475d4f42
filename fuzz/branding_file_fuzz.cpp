// A branding file from anywhere (a broken download, a hand edit, another product's file) must
// be read without a crash or a huge allocation: either refused with a reason, or a record
// whose pictures fit the size limit and whose lines keep the length limit. A loaded record
// written again must read back the same.
#include "app/Branding.h"

#include <cstdlib>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

bool SamePicture(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && (a.empty() || cv::norm(a, b, cv::NORM_INF) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumigrab;
    const BrandingReadResult read = ParseBranding({data, size});
    if (read.status != BrandingStatus::Loaded) {
        Check(!read.reason.empty());
        return 0;
    }
    const BrandingRecord& record = read.record;
    for (const cv::Mat* picture : {&record.logo, &record.splash}) {
        Check(picture->cols <= kMaxBrandingSide && picture->rows <= kMaxBrandingSide);
        Check(picture->empty() || picture->type() == CV_8UC3);
    }
    Check(record.caption.size() <= kMaxBrandingLineBytes);
    Check(record.ownerLine.size() <= kMaxBrandingLineBytes);

    const BrandingReadResult again = ParseBranding(EncodeBranding(record));
    Check(again.status == BrandingStatus::Loaded);
    Check(SamePicture(again.record.logo, record.logo));
    Check(SamePicture(again.record.splash, record.splash));
    Check(again.record.link == record.link && again.record.caption == record.caption &&
          again.record.ownerLine == record.ownerLine &&
          again.record.showOwnerLine == record.showOwnerLine);
    return 0;
}
