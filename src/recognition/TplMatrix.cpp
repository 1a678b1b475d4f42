/*
 * Keeps a typed matrix's elements in the one vector that matches its type code. Every read, write
 * and raw-pointer request switches on that code: codes 2 and 3 share the int32 vector, and any
 * other code falls to the double vector. FromText, Reshape and ToFloat64 rely on Count() staying
 * equal to the size of the filled vector.
 */
#include "recognition/TplMatrix.h"

#include <cmath>

namespace lumigrab::ocr {

// The constructor treats a result of 0 as an unknown type and leaves the matrix empty.
int TplElementSize(int type) {
    switch (type) {
        case kTplUInt8:
            return 1;
        case kTplInt32:
        case kTplInt32Alt:
        case kTplFloat32:
            return 4;
        case kTplFloat64:
            return 8;
        default:
            return 0;
    }
}

TplMatrix::TplMatrix(int type, int rows, int cols) {
    // On rejection the members keep their defaults: type 0, so Valid() is false and every vector
    // stays empty.
    if (TplElementSize(type) == 0 || rows < 0 || cols < 0)
        return;
    type_ = type;
    rows_ = rows;
    cols_ = cols;
    const std::size_t count = Count();
    // Only the vector for this type is filled; the other three stay empty.
    switch (type) {
        case kTplUInt8:
            u8_.assign(count, 0);
            break;
        case kTplInt32:
        case kTplInt32Alt:
            i32_.assign(count, 0);
            break;
        case kTplFloat32:
            f32_.assign(count, 0.0f);
            break;
        default:
            f64_.assign(count, 0.0);
            break;
    }
}

TplMatrix TplMatrix::FromText(std::string_view text) {
    TplMatrix matrix(kTplUInt8, 1, static_cast<int>(text.size()));
    // The shape was sized from text.size(), so the bytes replace the zero fill one for one and
    // Count() still matches.
    matrix.u8_.assign(text.begin(), text.end());
    return matrix;
}

double TplMatrix::Value(std::size_t i) const {
    switch (type_) {
        case kTplUInt8:
            return u8_[i];
        case kTplInt32:
        case kTplInt32Alt:
            return i32_[i];
        case kTplFloat32:
            return f32_[i];
        default:
            return f64_[i];
    }
}

void TplMatrix::SetValue(std::size_t i, double value) {
    switch (type_) {
        case kTplUInt8:
            u8_[i] = static_cast<std::uint8_t>(value);
            break;
        case kTplInt32:
        case kTplInt32Alt:
            i32_[i] = static_cast<std::int32_t>(value);
            break;
        case kTplFloat32:
            f32_[i] = static_cast<float>(value);
            break;
        default:
            f64_[i] = value;
            break;
    }
}

const void* TplMatrix::Bytes() const {
    // Casts away const only to share the switch with the other overload; that overload returns a
    // pointer and writes nothing.
    return const_cast<TplMatrix*>(this)->Bytes();
}

void* TplMatrix::Bytes() {
    switch (type_) {
        case kTplUInt8:
            return u8_.data();
        case kTplInt32:
        case kTplInt32Alt:
            return i32_.data();
        case kTplFloat32:
            return f32_.data();
        default:
            return f64_.data();
    }
}

bool TplMatrix::Reshape(int rows, int cols) {
    // The product is taken in size_t so that a large shape cannot overflow int; a 2x6 matrix may
    // become 3x4 (12 = 12) but not 5x2.
    if (rows < 0 || cols < 0 ||
        static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols) != Count())
        return false;
    rows_ = rows;
    cols_ = cols;
    return true;
}

TplMatrix TplMatrix::ToFloat64() const {
    // Already doubles, so a plain copy; otherwise each element passes through Value().
    if (type_ == kTplFloat64)
        return *this;
    TplMatrix result(kTplFloat64, rows_, cols_);
    for (std::size_t i = 0; i < Count(); ++i)
        result.f64_[i] = Value(i);
    return result;
}

}  // namespace lumigrab::ocr
