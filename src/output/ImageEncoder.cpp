#include "output/ImageEncoder.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lumigrab {

WriteStatus WriteEncodedFile(const std::filesystem::path& path, const cv::Mat& image,
                             const IImageEncoder& encoder, ReplacePolicy policy,
                             std::string* error) {
    auto fail = [&](const std::string& reason) {
        if (error)
            *error = DescribeFileError(path, reason);
        return WriteStatus::Failed;
    };
    if (image.empty())
        return fail("empty image");
    if (!encoder.Supports(image)) {
        return fail("unsupported image (" + std::to_string(image.channels()) + " channels, depth " +
                    std::to_string(image.depth()) + ")");
    }
    AtomicFile file(path, policy);
    auto failedToPlace = [&file] {
        return file.NameTaken() ? WriteStatus::NameTaken : WriteStatus::Failed;
    };
    if (!file.Open(error))
        return failedToPlace();
    std::string reason;
    if (!encoder.Encode(image, file.Fd(), reason))
        return fail(reason);
    return file.Commit(error) ? WriteStatus::Written : failedToPlace();
}

bool WriteAllBytes(int fd, const void* data, std::size_t size, std::string& error) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            error = std::strerror(errno);
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace lumigrab
