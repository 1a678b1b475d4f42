// Typed look-up of a function in a shared library opened with dlopen, for the libraries the
// program loads only when a feature first needs them (image codecs, ZBar, OpenCV's QR encoder).
//
// Thread rule: reentrant.
#pragma once

#include <dlfcn.h>

namespace lumigrab {

// The function `name` of `library` as a `Function` pointer; null when the library is null (it
// failed to open) or lacks the symbol.
template <typename Function>
Function LibrarySymbol(void* library, const char* name) {
    return library ? reinterpret_cast<Function>(dlsym(library, name)) : nullptr;
}

}  // namespace lumigrab
