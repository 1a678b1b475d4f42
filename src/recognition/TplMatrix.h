// The matrix every OCR model part and feature is made of: an element type code, a shape and the
// elements row by row. The type codes are those of the template file, so a matrix read from a
// file keeps the exact values it was trained with.
//
// Thread rule: a value type; distinct objects may be used on distinct threads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumigrab::ocr {

enum TplElementType : int {
    kTplUInt8 = 1,
    kTplInt32 = 2,
    kTplInt32Alt = 3,  // stored and handled like kTplInt32
    kTplFloat32 = 4,
    kTplFloat64 = 5,
};

// Size in bytes of one element of `type`, 0 for an unknown type.
int TplElementSize(int type);

class TplMatrix {
public:
    TplMatrix() = default;
    // Zero-filled; empty (Valid() false) for an unknown type or a negative shape.
    TplMatrix(int type, int rows, int cols);
    // A one-row type-1 text.
    static TplMatrix FromText(std::string_view text);

    bool Valid() const { return type_ != 0; }
    int Type() const { return type_; }
    int Rows() const { return rows_; }
    int Cols() const { return cols_; }
    std::size_t Count() const { return static_cast<std::size_t>(rows_) * cols_; }
    bool IsText() const { return type_ == kTplUInt8 && rows_ == 1; }
    std::string Text() const { return std::string(u8_.begin(), u8_.end()); }

    // Element i (row-major) in its own type, read as a double.
    double Value(std::size_t i) const;
    void SetValue(std::size_t i, double value);

    // Direct element access for the matching type (uint8 for 1, int32 for 2 and 3, ...).
    std::uint8_t* U8() { return u8_.data(); }
    const std::uint8_t* U8() const { return u8_.data(); }
    std::int32_t* I32() { return i32_.data(); }
    const std::int32_t* I32() const { return i32_.data(); }
    float* F32() { return f32_.data(); }
    const float* F32() const { return f32_.data(); }
    double* F64() { return f64_.data(); }
    const double* F64() const { return f64_.data(); }

    // The elements as bytes in file order (little-endian hosts only, like the file format).
    const void* Bytes() const;
    void* Bytes();

    // New shape with the same element count; false (and unchanged) when the count differs.
    bool Reshape(int rows, int cols);
    // The same shape and values as 64-bit floats.
    TplMatrix ToFloat64() const;

private:
    int type_ = 0;
    int rows_ = 0;
    int cols_ = 0;
    // Only the vector of the element type is used.
    std::vector<std::uint8_t> u8_;
    std::vector<std::int32_t> i32_;
    std::vector<float> f32_;
    std::vector<double> f64_;
};

}  // namespace lumigrab::ocr
