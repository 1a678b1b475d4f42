// Result codes of the frame sources and the camera facade: 0 success, negative failure, in the
// values callers and cooperating code compare against.
#pragma once

#include <cstdint>

namespace lumigrab {

using HRESULT = std::int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);

inline constexpr bool Succeeded(HRESULT result) {
    return result >= 0;
}

}  // namespace lumigrab
