// MD5 members of CStringAndFilePro (RFC 1321 digests from OpenSSL), as lower-case hex text.
#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>

#include "util/CodePages.h"
#include "util/StringAndFilePro.h"

namespace lumigrab {
namespace {

using DigestText = char[CStringAndFilePro::kMd5TextSize];

// Lets unique_ptr release the context and the file on every early return.
struct ContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Feeds every chunk `read` yields (until it returns an empty view) into one MD5 digest and
// writes its hex text. False, with an empty text, when hashing or reading fails.
template <typename ReadChunk>
bool DigestToHex(ReadChunk read, DigestText& out) {
    // Emptied first, so each failure path below leaves an empty text.
    out[0] = '\0';
    std::unique_ptr<EVP_MD_CTX, ContextDeleter> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) {
        return false;
    }
    for (;;) {
        const auto chunk = read();
        // nullopt signals a read error. An empty view signals the end of the input.
        if (!chunk) {
            return false;
        }
        if (chunk->empty()) {
            break;
        }
        if (EVP_DigestUpdate(context.get(), chunk->data(), chunk->size()) != 1) {
            return false;
        }
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // MD5 gives 16 bytes, and 16 * 2 digits plus the terminator is kMd5TextSize (33).
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1 || length != 16) {
        return false;
    }
    static constexpr char kHexDigits[] = "0123456789abcdef";
    for (unsigned int i = 0; i < length; ++i) {
        out[2 * i] = kHexDigits[digest[i] >> 4];
        out[2 * i + 1] = kHexDigits[digest[i] & 0x0F];
    }
    out[2 * length] = '\0';
    return true;
}

bool DigestOfBytes(std::string_view bytes, DigestText& out) {
    // Makes the lambda yield the text once and then an empty view. An empty text therefore ends
    // the loop at once and hashes zero bytes.
    bool pending = true;
    return DigestToHex(
        [&]() -> std::optional<std::string_view> {
            // The whole text is one chunk; the empty view after it ends the digest.
            const auto chunk = pending ? bytes : std::string_view();
            pending = false;
            return chunk;
        },
        out);
}

bool DigestOfFile(const char* path, DigestText& out) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
    if (!file) {
        out[0] = '\0';
        return false;
    }
    // A 64 KiB chunk on the stack, reused on each read.
    char buffer[64 * 1024];
    return DigestToHex(
        [&]() -> std::optional<std::string_view> {
            const std::size_t count = std::fread(buffer, 1, sizeof buffer, file.get());
            // Zero bytes without an error is end of file and gives the empty view that ends the
            // digest; a short read still hashes its bytes.
            if (count == 0 && std::ferror(file.get())) {
                return std::nullopt;
            }
            return std::string_view(buffer, count);
        },
        out);
}

// Copies all 33 units. The digits are ASCII, so each widened unit is the same character, and the
// zeroed narrow text yields an empty wide digest on failure.
bool Widen(bool ok, const DigestText& narrow, char16_t (&wide)[CStringAndFilePro::kMd5TextSize]) {
    std::copy(std::begin(narrow), std::end(narrow), wide);
    return ok;
}

}  // namespace

bool CStringAndFilePro::GetMD5FromString(const char* text, char (&digest)[kMd5TextSize]) {
    if (text == nullptr) {
        digest[0] = '\0';
        return false;
    }
    return DigestOfBytes(text, digest);
}

bool CStringAndFilePro::GetMD5FromString(const char16_t* text, char16_t (&digest)[kMd5TextSize]) {
    DigestText narrow = {};
    // Hashes the GBK encoding, so the digest matches the narrow overload given the same GBK bytes;
    // text without a faithful GBK form fails.
    const auto encoded = text == nullptr ? std::nullopt : codepage::Encode(text, kAnsiCodePage);
    const bool ok = encoded && encoded->faithful && DigestOfBytes(encoded->text, narrow);
    return Widen(ok, narrow, digest);
}

bool CStringAndFilePro::GetMD5FromFile(const char* path, char (&digest)[kMd5TextSize]) {
    if (path == nullptr) {
        digest[0] = '\0';
        return false;
    }
    return DigestOfFile(path, digest);
}

bool CStringAndFilePro::GetMD5FromFile(const char16_t* path, char16_t (&digest)[kMd5TextSize]) {
    DigestText narrow = {};
    // The path is converted to UTF-8 for fopen; a failed conversion gives false and an empty
    // digest.
    const auto narrowPath = path == nullptr ? std::nullopt : codepage::Utf16ToUtf8(path);
    const bool ok = narrowPath && DigestOfFile(narrowPath->c_str(), narrow);
    return Widen(ok, narrow, digest);
}

}  // namespace lumigrab
