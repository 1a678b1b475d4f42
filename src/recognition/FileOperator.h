// Reading and writing template files: a plain sequence of matrix records, each stored
// little-endian as rows, columns and element type (three int32) followed by the elements.
//
// Reading is bounded by the file's own size: a record that claims more elements than the rest
// of the file holds, a negative shape or an unknown element type ends the reading and marks
// the file malformed, so a hostile or truncated file can neither exhaust memory nor pass for a
// complete one. Only regular files are read.
//
// Thread rule: one thread per object.
#pragma once

#include "recognition/TplMatrix.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace lumigrab::ocr {

class CFileOperator {
public:
    virtual ~CFileOperator() = default;
    // Opens `path` for writing with the fopen-style `mode`. 0 on success, 1 on failure or when
    // a file is already open.
    virtual int Open(const std::string& path, const char* mode) = 0;
    // Opens `path` for writing ("wb") or reading ("rb"). 0 on success, 1 otherwise.
    virtual int Open(const std::string& path, bool forWriting) = 0;
    // The next record; none at the end of the file or when the record is malformed.
    virtual std::optional<TplMatrix> ReadMatrix() = 0;
    // 0 on success, 1 on failure.
    virtual int WriteMatrix(const TplMatrix& matrix) = 0;
    virtual void Close() = 0;
    // Writes `text` as a one-row type-1 record; 0 on success, 1 on failure.
    virtual int WriteString(std::string_view text) = 0;
    // True once a record could not be read although bytes remained (short or absurd record).
    virtual bool Malformed() const = 0;
};

class CCmmFileOperatorImp final : public CFileOperator {
public:
    ~CCmmFileOperatorImp() override;
    int Open(const std::string& path, const char* mode) override;
    int Open(const std::string& path, bool forWriting) override;
    std::optional<TplMatrix> ReadMatrix() override;
    int WriteMatrix(const TplMatrix& matrix) override;
    void Close() override;
    int WriteString(std::string_view text) override;
    bool Malformed() const override { return malformed_; }

private:
    std::FILE* file_ = nullptr;
    long long remaining_ = 0;  // unread bytes of a file opened for reading
    bool malformed_ = false;
};

// "Cmm" (any case) gives a CCmmFileOperatorImp; anything else none.
std::unique_ptr<CFileOperator> CreateFileOperator(std::string_view name);

}  // namespace lumigrab::ocr
