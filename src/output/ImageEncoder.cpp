/*
 * Checks the image, opens an AtomicFile, lets the encoder write into its temporary descriptor and
 * commits it under the target name.
 */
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
    // Open and Commit fill the error text themselves, so they bypass fail; NameTaken is reported
    // only when the AtomicFile says the name exists.
    if (!file.Open(error))
        return failedToPlace();
    std::string reason;
    // Encoder reasons carry no path, so fail adds it; the file is then returned without being
    // committed.
    if (!encoder.Encode(image, file.Fd(), reason))
        return fail(reason);
    return file.Commit(error) ? WriteStatus::Written : failedToPlace();
}

}  // namespace lumigrab
