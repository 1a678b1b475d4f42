/*
 * CheckExplicitOutput follows links in the output path and classifies what is there. For an
 * existing regular file it also compares the target with each input, so a command can refuse its
 * output before any work is done.
 */
#include "cli/ExplicitOutput.h"

#include "output/OutputTarget.h"

namespace lumigrab::cli {

std::optional<std::filesystem::path> CheckExplicitOutput(CommandContext& context,
                                                         const std::filesystem::path& out,
                                                         const std::vector<std::string>& inputs) {
    const std::filesystem::path target = FollowLinks(out);
    std::string reason;
    switch (ClassifyTarget(target, &reason)) {
        // A target that does not exist yet, or cannot be examined, is passed on unchanged; the
        // later write reports its own error.
        case TargetKind::Missing:
        case TargetKind::Unreachable:  // the write itself says why
            return target;
        case TargetKind::Regular:
            break;
        case TargetKind::Folder:
        case TargetKind::Special:
            ReportFailure(context, out.string(), reason);
            return std::nullopt;
    }
    // Only an existing regular file can be one of the inputs, so the comparison runs only in that
    // case.
    for (const std::string& input : inputs) {
        if (SameFile(target, input)) {
            ReportFailure(
                context, out.string(),
                "is one of the inputs (" + input + "); it is not replaced and nothing is written");
            return std::nullopt;
        }
    }
    return target;
}

}  // namespace lumigrab::cli
