/*
 * Builds and reads the JSON bodies of the camera-server exchange. The client-side builders fill
 * fixed templates with snprintf and write every number as a quoted decimal text. The server-side
 * readers parse a body with rapidjson and pull members out through small helpers that return
 * nullopt for a missing or mistyped member. Numeric texts go through ParseInteger, which trims
 * blanks and refuses trailing text. Replies are written through a rapidjson writer, or, for the
 * large picture reply, by plain concatenation.
 */
#include "camera/http/CameraServerJson.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cctype>
#include <charconv>
#include <cstdio>

namespace lumigrab {
namespace {

// Sides beyond this are no camera's.
constexpr int kLargestSide = 65535;

// A decimal integer, allowing blanks around it; nullopt for anything else.
std::optional<int> ParseInteger(std::string_view text) {
    // from_chars takes no leading blanks, so both ends are trimmed first; " 42 " gives 42, while
    // "42px" stops early and fails the end check below.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The empty check catches a text that held only blanks, and a value beyond int returns an
    // error code and so nullopt.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<rapidjson::Document> ParseObject(std::string_view body) {
    rapidjson::Document document;
    document.Parse(body.data(), body.size());
    // A top-level array or scalar parses without error but is refused here, so callers can use
    // FindMember on the result.
    if (document.HasParseError() || !document.IsObject())
        return std::nullopt;
    return document;
}

std::optional<std::string_view> StringMember(const rapidjson::Value& object, const char* name) {
    const auto member = object.FindMember(name);
    if (member == object.MemberEnd() || !member->value.IsString())
        return std::nullopt;
    // The view points into the document's own string storage and stays valid only while that
    // document lives.
    return std::string_view(member->value.GetString(), member->value.GetStringLength());
}

// A member given as a decimal text or as a JSON integer.
std::optional<int> IntegerMember(const rapidjson::Value& object, const char* name) {
    const auto member = object.FindMember(name);
    if (member == object.MemberEnd())
        return std::nullopt;
    // IsInt holds only for JSON integers that fit in int; a float or a larger number falls through
    // to nullopt.
    if (member->value.IsInt())
        return member->value.GetInt();
    if (member->value.IsString())
        return ParseInteger({member->value.GetString(), member->value.GetStringLength()});
    return std::nullopt;
}

bool CodeIsZero(const rapidjson::Value& object) {
    const std::optional<std::string_view> code = StringMember(object, "code");
    // The code must be a JSON string: a numeric 0 fails, while "0", " 0 " and "00" all pass.
    return code && ParseInteger(*code) == 0;
}

std::optional<cv::Size> ParseSize(std::string_view piece) {
    // The search starts at index 1, so a piece cannot split at its first character; "1280x720"
    // splits at 4 into "1280" and "720", with blanks around either number allowed.
    const std::size_t x = piece.find('x', 1);
    if (x == std::string_view::npos)
        return std::nullopt;
    const std::optional<int> width = ParseInteger(piece.substr(0, x));
    const std::optional<int> height = ParseInteger(piece.substr(x + 1));
    if (!width || !height || *width < 1 || *height < 1 || *width > kLargestSide ||
        *height > kLargestSide) {
        return std::nullopt;
    }
    return cv::Size(*width, *height);
}

// Formats into a fixed 256-byte stack buffer; the bodies built here are short templates with a few
// integers.
std::string Format(const char* format, auto... values) {
    char text[256];
    const int length = std::snprintf(text, sizeof text, format, values...);
    return std::string(text, static_cast<std::size_t>(length));
}

std::string Write(const rapidjson::Document& document) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace

std::string ResolutionQueryBody(int cameraIndex) {
    // Numbers go out as quoted texts: camera 2 gives {"type": "resolution","camidx":"2"}.
    return Format("{\"type\": \"resolution\",\"camidx\":\"%d\"}", cameraIndex);
}

std::string SetResolutionBody(int width, int height, int cameraIndex) {
    return Format("{\"resolution\": {\"width\":\"%d\",\"height\":\"%d\"},\"camidx\":\"%d\"}", width,
                  height, cameraIndex);
}

std::string GrabImageBody(int cameraIndex, int rotation) {
    return Format("{\"camidx\":\"%d\",   \"image_process_info\": {\"rotate\": \"%d\"}}",
                  cameraIndex, rotation);
}

std::optional<std::vector<cv::Size>> ParseResolutionReply(std::string_view body) {
    const std::optional<rapidjson::Document> reply = ParseObject(body);
    if (!reply)
        return std::nullopt;
    // Both members must be present; the list is looked up before the code is checked.
    const std::optional<std::string_view> list = StringMember(*reply, "resolution");
    if (!list || !CodeIsZero(*reply))
        return std::nullopt;
    std::vector<cv::Size> sizes;
    // "1280x720|bad|1920x1080" yields two sizes, an empty list string yields an empty vector
    // rather than nullopt, and a trailing bar adds an empty piece that is skipped.
    std::string_view rest = *list;
    while (true) {
        const std::size_t bar = rest.find('|');
        if (const std::optional<cv::Size> size = ParseSize(rest.substr(0, bar)))
            sizes.push_back(*size);
        if (bar == std::string_view::npos)
            break;
        rest.remove_prefix(bar + 1);
    }
    return sizes;
}

std::optional<std::string> ParseGrabImageReply(std::string_view body) {
    const std::optional<rapidjson::Document> reply = ParseObject(body);
    if (!reply || !CodeIsZero(*reply))
        return std::nullopt;
    const auto images = reply->FindMember("images");
    if (images == reply->MemberEnd() || !images->value.IsArray() || images->value.Size() != 1 ||
        !images->value[0].IsObject()) {
        return std::nullopt;
    }
    // The text is copied out because the document, which holds the storage the view points into,
    // is destroyed on return.
    const std::optional<std::string_view> base64 = StringMember(images->value[0], "base64");
    if (!base64)
        return std::nullopt;
    return std::string(*base64);
}

std::optional<int> RequestCameraIndex(std::string_view body) {
    const std::optional<rapidjson::Document> request = ParseObject(body);
    if (!request)
        return std::nullopt;
    // Any request type is accepted; only the top-level camidx member is read.
    return IntegerMember(*request, "camidx");
}

std::optional<cv::Size> RequestResolution(std::string_view body) {
    const std::optional<rapidjson::Document> request = ParseObject(body);
    if (!request)
        return std::nullopt;
    const auto resolution = request->FindMember("resolution");
    if (resolution == request->MemberEnd() || !resolution->value.IsObject())
        return std::nullopt;
    const std::optional<int> width = IntegerMember(resolution->value, "width");
    const std::optional<int> height = IntegerMember(resolution->value, "height");
    // Unlike ParseSize, this check sets no upper bound, only positivity.
    if (!width || !height || *width < 1 || *height < 1)
        return std::nullopt;
    return cv::Size(*width, *height);
}

int RequestRotation(std::string_view body) {
    const std::optional<rapidjson::Document> request = ParseObject(body);
    if (!request)
        return 0;
    const auto info = request->FindMember("image_process_info");
    if (info == request->MemberEnd() || !info->value.IsObject())
        return 0;
    // The rotation is passed on as given, with no reduction to a multiple of 90; a rotate member
    // that is not an integer or a decimal text also gives 0.
    return IntegerMember(info->value, "rotate").value_or(0);
}

std::string ResolutionReply(const std::vector<cv::Size>& sizes) {
    std::string list;
    for (const cv::Size& size : sizes) {
        if (!list.empty())
            list += '|';
        list += std::to_string(size.width) + 'x' + std::to_string(size.height);
    }
    rapidjson::Document reply(rapidjson::kObjectType);
    auto& allocator = reply.GetAllocator();
    reply.AddMember("code", "0", allocator);
    // The Value constructor copies the list into the document's allocator.
    reply.AddMember("resolution", rapidjson::Value(list.c_str(), allocator), allocator);
    return Write(reply);
}

std::string GrabImageReply(std::string_view base64) {
    // Written by hand: the picture is megabytes of text that needs no escaping.
    std::string reply = "{\"code\":\"0\",\"images\":[{\"base64\":\"";
    // The extra 4 bytes hold the closing quote, brace, bracket and brace appended below, so the
    // reply is allocated once.
    reply.reserve(reply.size() + base64.size() + 4);
    reply += base64;
    reply += "\"}]}";
    return reply;
}

std::string CodeReply(int code) {
    // The code is written as a quoted text, the form CodeIsZero accepts.
    return "{\"code\":\"" + std::to_string(code) + "\"}";
}

}  // namespace lumigrab
