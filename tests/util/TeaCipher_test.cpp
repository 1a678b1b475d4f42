// EncryptString and DecryptString: TEA blocks as upper-case hexadecimal text.
#include <gtest/gtest.h>

#include <string>

#include "util/StringAndFilePro.h"

namespace lumigrab {
namespace {

using Pro = CStringAndFilePro;

// Capacity is 16 hex characters per 8-byte block, with the block count rounded up: 9 bytes need 2
// blocks, so 32 characters. length goes in as the capacity and comes back as the number of
// characters written.
std::string Encrypt(const std::string& data, const char* key) {
    std::string out(16 * ((data.size() + 7) / 8), '\0');
    std::size_t length = out.size();
    EXPECT_TRUE(Pro::EncryptString(data.data(), data.size(), key, out.data(), length));
    out.resize(length);
    return out;
}

TEST(EncryptString, ZeroBlockUnderZeroKeyGivesThePublishedTeaVector) {
    // TEA(key 0, block 0) = 41EA3A0A 94BAA940, written as little-endian bytes.
    EXPECT_EQ(Encrypt(std::string(8, '\0'), ""), "0A3AEA4140A9BA94");
    EXPECT_EQ(Encrypt(std::string(8, '\0'), "00000000000000000000000000000000"),
              "0A3AEA4140A9BA94");
}

// Nine bytes need two blocks, or 32 hex characters, so a capacity of 31 is refused. Decryption
// returns whole blocks, so the 7 zero padding bytes come back too, and the caller must know the
// original length.
TEST(EncryptString, NineBytesNeedTwoBlocksAndDecryptKeepsThePadding) {
    const std::string data = "ABCDEFGHI";
    const char* key = "0123456789abcdefFEDCBA9876543210";
    char out[32];
    std::size_t length = 31;
    EXPECT_FALSE(Pro::EncryptString(data.data(), data.size(), key, out, length));
    length = 32;
    ASSERT_TRUE(Pro::EncryptString(data.data(), data.size(), key, out, length));
    EXPECT_EQ(length, 32u);
    const std::string hex(out, length);
    EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);

    char plain[16];
    std::size_t plainLength = sizeof plain;
    ASSERT_TRUE(Pro::DecryptString(out, length, key, plain, plainLength));
    EXPECT_EQ(plainLength, 16u);
    EXPECT_EQ(std::string(plain, plainLength), data + std::string(7, '\0'));
}

// The key is read as 32 hex digits, giving 16 bytes. Digit case does not matter, digits past the
// 32nd are ignored, and changing the last digit changes the output.
TEST(EncryptString, KeyDigitsAreCaseInsensitiveAndOnlyTheFirst32Count) {
    const std::string data = "document";
    const std::string lower = Encrypt(data, "00112233445566778899aabbccddeeff");
    EXPECT_EQ(Encrypt(data, "00112233445566778899AABBCCDDEEFF"), lower);
    EXPECT_EQ(Encrypt(data, "00112233445566778899AABBCCDDEEFF77"), lower);
    EXPECT_NE(Encrypt(data, "00112233445566778899AABBCCDDEEFE"), lower);
}

TEST(EncryptString, ShortKeyIsPaddedWithZeroBytes) {
    // "ABCD" matches "ABCD0000": missing key bytes are zero.
    EXPECT_EQ(Encrypt("12345678", "ABCD"), Encrypt("12345678", "ABCD0000"));
    EXPECT_EQ(Encrypt("12345678", "AB"), Encrypt("12345678", "AB0000000000000000000000000000"));
    // A lone last digit is the value of its byte; reading stops at a non-digit.
    EXPECT_EQ(Encrypt("12345678", "ABC"), Encrypt("12345678", "AB0C"));
    EXPECT_EQ(Encrypt("12345678", "AB-CD"), Encrypt("12345678", "AB"));
}

// Empty data succeeds with length 0, and the null output is never written.
TEST(EncryptString, EmptyDataWritesNothing) {
    std::size_t length = 0;
    EXPECT_TRUE(Pro::EncryptString("", 0, "", nullptr, length));
    EXPECT_EQ(length, 0u);
}

// The trailing "0123" is shorter than the 16 hex characters of one block, so it is skipped rather
// than rejected.
TEST(DecryptString, IgnoresAnIncompleteTrailingBlock) {
    const std::string hex = Encrypt("12345678", "AB") + "0123";
    char plain[8];
    std::size_t length = sizeof plain;
    ASSERT_TRUE(Pro::DecryptString(hex.data(), hex.size(), "AB", plain, length));
    EXPECT_EQ(std::string(plain, length), "12345678");
}

// A capacity of 7 is below the 8 bytes of one block, so the call is refused. A 'G' is not a hex
// digit and also fails, and in that case length keeps its input value.
TEST(DecryptString, RejectsASmallBufferAndNonHexDigits) {
    const std::string hex = Encrypt("12345678", "AB");
    char plain[8];
    std::size_t length = 7;
    EXPECT_FALSE(Pro::DecryptString(hex.data(), hex.size(), "AB", plain, length));
    std::string broken = hex;
    broken[5] = 'G';
    length = sizeof plain;
    EXPECT_FALSE(Pro::DecryptString(broken.data(), broken.size(), "AB", plain, length));
    EXPECT_EQ(length, sizeof plain);
}

}  // namespace
}  // namespace lumigrab
