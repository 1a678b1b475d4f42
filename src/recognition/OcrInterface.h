// The character classifier seen by the OCR pipeline and the orientation check: one small gray
// character image in, the N most likely character classes out, each with a distance (smaller
// is better). Class codes are two GBK bytes (an ASCII class has a zero second byte).
//
// Thread rule: one thread per object; the model is read-only after loading.
#pragma once

#include <cstdint>
#include <new>
#include <string>

namespace lumigrab::ocr {

class COCRInterface {
public:
    virtual ~COCRInterface() = default;
    // Loads the template at `path`; false on any failure (the partial model is released).
    virtual bool Load(const std::string& path) = 0;
    virtual void Release() = 0;
    // `pixels` holds height rows of width bytes without padding. Fills up to N codes (2 bytes
    // each, best first, followed by a zero byte) into `codes` (2N + 1 bytes) and their
    // distances into `distances` when given. False for an image without ink, an incomplete
    // model, or nothing to compare with; the buffers are then untouched.
    virtual bool RecognizeChar(const std::uint8_t* pixels, int width, int height, char* codes,
                               int n, double* distances) = 0;
};

// The common frame of Load: starts from an empty classifier, reads the template's records
// through `loadRecords`, and leaves the classifier empty again when that fails, also when the
// template asks for more memory than can be had (a failed load, never the end of the program).
template <class LoadRecords>
bool LoadOrRelease(COCRInterface& classifier, LoadRecords&& loadRecords) {
    classifier.Release();
    bool loaded = false;
    try {
        loaded = loadRecords();
    } catch (const std::bad_alloc&) {
        loaded = false;
    }
    if (!loaded)
        classifier.Release();
    return loaded;
}

}  // namespace lumigrab::ocr
