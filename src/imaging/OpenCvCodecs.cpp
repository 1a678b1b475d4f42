#include "imaging/OpenCvCodecs.h"

#include "util/LibrarySymbol.h"

#include <opencv2/imgcodecs.hpp>

#include <dlfcn.h>

namespace lumigrab {
namespace {

// The functions' types as the header declares them; naming them in decltype refers to no
// symbol, so the program does not link the library.
using Decode = decltype(static_cast<cv::Mat (*)(cv::InputArray, int)>(&cv::imdecode));
using Encode = decltype(&cv::imencode);
using CanWrite = decltype(&cv::haveImageWriter);

struct Codecs {
    Decode decode = nullptr;
    Encode encode = nullptr;
    CanWrite canWrite = nullptr;
};

// The library stays loaded for the life of the process. Symbols by their C++ (Itanium ABI)
// names for the signatures above.
const Codecs& Loaded() {
    static const Codecs codecs = [] {
        void* library = dlopen(LUMIGRAB_OPENCV_CODECS_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        return Codecs{
            LibrarySymbol<Decode>(library, "_ZN2cv8imdecodeERKNS_11_InputArrayEi"),
            LibrarySymbol<Encode>(
                library,
                "_ZN2cv8imencodeERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE"
                "RKNS_11_InputArrayERSt6vectorIhSaIhEERKSB_IiSaIiEE"),
            LibrarySymbol<CanWrite>(
                library,
                "_ZN2cv15haveImageWriterERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE"),
        };
    }();
    return codecs;
}

}  // namespace

cv::Mat DecodeWithOpenCvCodecs(const cv::Mat& buffer, int flags) {
    const Decode decode = Loaded().decode;
    return decode ? decode(buffer, flags) : cv::Mat();
}

bool EncodeWithOpenCvCodecs(const std::string& dotExtension, const cv::Mat& image,
                            std::vector<uchar>& bytes) {
    const Encode encode = Loaded().encode;
    return encode && encode(dotExtension, image, bytes, std::vector<int>());
}

bool OpenCvCodecsCanWrite(const std::string& dotExtension) {
    const CanWrite canWrite = Loaded().canWrite;
    return canWrite && canWrite(dotExtension);
}

}  // namespace lumigrab
