// The codes found on the images of one capture: an ordered list of byte strings in pairs,
// entry 2k the type text of the k-th code ("EAN-13", "QR-Code", ...), entry 2k+1 its data as
// the decoder delivered it (QR texts UTF-8, 1-D codes ASCII, but any bytes are possible).
#pragma once

#include <string>
#include <vector>

namespace lumigrab {

using BarcodeList = std::vector<std::string>;

inline size_t BarcodeCount(const BarcodeList& list) {
    return list.size() / 2;
}
inline const std::string& BarcodeType(const BarcodeList& list, size_t code) {
    return list[2 * code];
}
inline const std::string& BarcodeData(const BarcodeList& list, size_t code) {
    return list[2 * code + 1];
}

}  // namespace lumigrab
