// The JSON texts of the camera-server protocol, both ways: the requests a client POSTs
// ("/param=get" for the resolution list, "/param=set" for a resolution change,
// "/video=grabimage" for a full picture) and the replies a server gives.
//
// Every reply carries a string member "code"; it succeeds when that text is the number 0.
// Reentrant.
#pragma once

#include <opencv2/core/types.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumigrab {

// --- Client side ---

std::string ResolutionQueryBody(int cameraIndex);
std::string SetResolutionBody(int width, int height, int cameraIndex);
std::string GrabImageBody(int cameraIndex, int rotation);

// The sizes of a "resolution" reply ("1280x720|1920x1080"), in order; pieces that are not
// WIDTHxHEIGHT with positive numbers are skipped. nullopt for a reply that is not a JSON object
// with the string members "resolution" and "code", or whose code is not 0.
std::optional<std::vector<cv::Size>> ParseResolutionReply(std::string_view body);

// The base64 text of a grab-image reply: an object with code 0 and an "images" array of
// exactly one object whose string member "base64" holds the picture. nullopt otherwise.
std::optional<std::string> ParseGrabImageReply(std::string_view body);

// --- Server side ---

// The camera index ("camidx", a decimal text or a number) of any request; nullopt without.
std::optional<int> RequestCameraIndex(std::string_view body);
// The size a resolution change asks for; nullopt without a positive width and height.
std::optional<cv::Size> RequestResolution(std::string_view body);
// The rotation a grab-image request asks for; 0 when it names none.
int RequestRotation(std::string_view body);

std::string ResolutionReply(const std::vector<cv::Size>& sizes);
std::string GrabImageReply(std::string_view base64);
// A reply with only a code: "0" for done, another number for refused.
std::string CodeReply(int code);

}  // namespace lumigrab
