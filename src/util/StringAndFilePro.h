// Text and file helpers exported by liblumigrab_util for this program and for other programs:
// code-page conversion and detection, file-type classification, folder creation, splitting,
// character-class tests, MD5 digests and a TEA cipher with hexadecimal text.
//
// Text representations
// - Narrow text (char) is a byte string. Its code page is the one a member names; paths and
//   texts without a named code page are UTF-8, the encoding of file names on Linux.
// - Wide text is UTF-16 in native byte order: char16_t, std::u16string. Sizes of wide buffers
//   count UTF-16 code units and include the terminating 0. (wchar_t is UTF-32 on Linux and is
//   not used.)
// - Code pages are Windows code page numbers. kAnsiCodePage (-1 as unsigned) means the ANSI
//   code page of the systems these texts come from: GBK (936). 65001 is UTF-8, 54936 GB18030,
//   20127 ASCII; other numbers are passed to glibc's iconv as "CP<number>" (1252, 950, ...).
//
// Threads: all static members are reentrant and may be called from any thread. An object
// (which only keeps the parts of the last split) belongs to one thread at a time.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "Export.h"

namespace lumigrab {

class LUMIGRAB_UTIL_EXPORT CStringAndFilePro {
public:
    static constexpr unsigned kAnsiCodePage = static_cast<unsigned>(-1);
    static constexpr unsigned kGbkCodePage = 936;
    static constexpr unsigned kUtf8CodePage = 65001;

    // Results of ConvertWChar2Char and ConvertChar2WChar.
    static constexpr int kConvertOk = 0;
    static constexpr int kConvertFailed = 1;  // buffer too small, unknown code page, bad input
    static constexpr int kConvertNotFaithful = 4;

    // Results of GetFileExtensionName and GetSplitedString.
    static constexpr int kExtensionTooLong = 3;
    static constexpr std::size_t kMaxExtensionLength = 15;
    static constexpr int kSplitBufferTooSmall = 1;
    static constexpr int kSplitIndexOutOfRange = 2;

    // File type codes of CheckFileType.
    enum FileType : int {
        kFileTypeUnknown = -2,  // an extension not listed below
        kFileTypeNone = -1,     // no extension
        kFileTypeJpeg = 0,
        kFileTypeBmp = 1,
        kFileTypePng = 2,
        kFileTypeGif = 3,
        kFileTypeTga = 4,
        kFileTypeRas = 5,
        kFileTypePcx = 6,
        kFileTypeTiff = 7,
        kFileTypePdf = 8,
        kFileTypeAsf = 9,
        kFileTypeAvi = 10,
        kFileTypeMp4 = 11,
        kFileTypeWmv = 12,
        kFileTypeTxt = 13,
        kFileTypeWord = 14,
        kFileTypeExcel = 15,
        kFileTypeArchive = 16,
        kFileTypeExe = 17,
    };

    // MD5 digests are 32 lower-case hexadecimal digits plus the terminator.
    static constexpr std::size_t kMd5TextSize = 33;

    CStringAndFilePro();
    ~CStringAndFilePro();
    CStringAndFilePro(const CStringAndFilePro& other);
    CStringAndFilePro& operator=(const CStringAndFilePro& other);
    CStringAndFilePro(CStringAndFilePro&& other) noexcept;
    CStringAndFilePro& operator=(CStringAndFilePro&& other) noexcept;

    // --- Code pages ---------------------------------------------------------------------------

    // Encodes `text` in `codePage` into `buffer` (`bufferSize` bytes, terminator included).
    // kConvertFailed when the result does not fit; kConvertNotFaithful (and an empty buffer)
    // when some character has no form in the code page or the text is not valid UTF-16.
    static int ConvertWChar2Char(const char16_t* text, char* buffer, std::size_t bufferSize,
                                 unsigned codePage = kAnsiCodePage);
    // Decodes `text` from `codePage` into `buffer` (`bufferChars` UTF-16 units, terminator
    // included). Bytes that are not valid in the code page become U+FFFD.
    static int ConvertChar2WChar(const char* text, char16_t* buffer, std::size_t bufferChars,
                                 unsigned codePage = kAnsiCodePage);
    // GBK -> UTF-8 and back. False (and an empty buffer when there is room for one) when the
    // buffer is too small or the text cannot be converted faithfully.
    static bool GBK2UTF8(const char* text, char* buffer, std::size_t bufferSize);
    static bool UTF82GBK(const char* text, char* buffer, std::size_t bufferSize);
    // From `sourceCodePage` to `targetCodePage` (either may be kAnsiCodePage), same rules.
    static bool ConvertACP(const char* text, char* buffer, std::size_t bufferSize,
                           unsigned sourceCodePage, unsigned targetCodePage);

    // The code page `text` is faithful in: 65001 when it is valid UTF-8, else 936 when it is
    // valid GBK, else -1.
    static int CheckACP(const char* text);
    // Well-formed UTF-8 (an absent or empty text is not; pure ASCII is).
    static bool is_str_utf8(const char* text);
    // GBK by its byte structure (a lead byte 0x81-0xFE followed by a trail byte 0x40-0xFE
    // other than 0x7F; a 0xFF in lead position ends the test) that is not also UTF-8 (pure
    // ASCII is both and counts as GBK).
    static bool IsGBK(const char* text);
    // No byte has its top bit set (true for the empty text, false for an absent one).
    static bool IsASCII(const char* text);

    // --- Files --------------------------------------------------------------------------------

    // Lower-case text after the last "." of the file name (empty when there is none). Longer
    // than kMaxExtensionLength units -> kExtensionTooLong and `extension` is left unchanged.
    static int GetFileExtensionName(const char* path, char (&extension)[kMaxExtensionLength + 1]);
    static int GetFileExtensionName(const char16_t* path,
                                    char16_t (&extension)[kMaxExtensionLength + 1]);
    // One of FileType, from the extension.
    static int CheckFileType(const char* path);
    static int CheckFileType(const char16_t* path);
    // Makes sure the folder of `path` exists (the path itself when it is a folder), creating
    // missing levels. False when the path names no folder or the folder cannot be made.
    static bool CheckPath(const char* path);
    static bool CheckPath(const char16_t* path);

    // --- Splitting (keeps the parts in this object) -------------------------------------------

    // Splits at every character that occurs in `separator`, skipping as many characters as
    // `separator` is long after each match. An empty text returns 0 and keeps the old parts.
    unsigned SpliteString(const char16_t* text, const char16_t* separator);
    // Copies part `index` with its terminator into `buffer` (`size` UTF-16 units). Without a
    // buffer, stores the size needed in `size` and returns 0. kSplitIndexOutOfRange,
    // kSplitBufferTooSmall, or 0.
    int GetSplitedString(unsigned index, char16_t* buffer, std::size_t& size) const;

    // --- Character classes --------------------------------------------------------------------

    // Digits only, after an optional leading "+" or "-" when there are at least two characters.
    // The empty text is a number; an absent one is not.
    static bool IsNumber(const char* text);
    static bool IsNumber(const char16_t* text);
    // ASCII letters or characters of `allowed` (may be absent) only. The empty text passes.
    static bool IsLetters(const char* text, const char* allowed);
    static bool IsLetters(const char16_t* text, const char16_t* allowed);

    // --- MD5 ----------------------------------------------------------------------------------

    // Digest of the bytes of `text`.
    static bool GetMD5FromString(const char* text, char (&digest)[kMd5TextSize]);
    // Digest of the GBK encoding of `text`; false (empty digest) when it has no GBK form.
    static bool GetMD5FromString(const char16_t* text, char16_t (&digest)[kMd5TextSize]);
    // Digest of the file's contents; false (empty digest) when it cannot be read.
    static bool GetMD5FromFile(const char* path, char (&digest)[kMd5TextSize]);
    static bool GetMD5FromFile(const char16_t* path, char16_t (&digest)[kMd5TextSize]);

    // --- TEA cipher with hexadecimal text -----------------------------------------------------

    // Enciphers `length` bytes in 8-byte blocks (the last one padded with zeros) under the key
    // given as up to 32 hexadecimal digits, writing 16 upper-case digits per block, without a
    // terminator. `outLength` holds the capacity of `out` and receives the length written.
    static bool EncryptString(const char* data, std::size_t length, const char* key, char* out,
                              std::size_t& outLength);
    // Inverse: every 16 digits become 8 bytes (padding kept). False on a non-hexadecimal digit.
    static bool DecryptString(const char* hexData, std::size_t length, const char* key, char* out,
                              std::size_t& outLength);

private:
    // Parts of the last split; created at the first split.
    std::unique_ptr<std::vector<std::u16string>> parts_;
};

}  // namespace lumigrab
