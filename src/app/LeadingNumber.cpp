/*
 * Reads numbers the way atoi and atof do, but with range clamping. LeadingInt accumulates digits
 * towards the limit of its sign. LeadingFloat finds the longest numeric prefix by hand, passes it
 * without its sign to from_chars, and, when that is out of the double range, uses DecimalMagnitude
 * to choose infinity or zero before clamping to the float range.
 */
#include "app/LeadingNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace lumigrab {
namespace {

bool IsSpace(char c) {
    // Tab through carriage return covers tab, newline, vertical tab, form feed and carriage
    // return: with the space, the white space of isspace in the C locale.
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view SkipSpace(std::string_view text) {
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    return text;
}

std::size_t CountDigits(std::string_view text, std::size_t from) {
    std::size_t count = 0;
    while (from + count < text.size() && IsDigit(text[from + count]))
        ++count;
    return count;
}

// Decimal order of magnitude of a number that from_chars found out of the double range: tells
// overflow (hundreds of digits before the point) from underflow (hundreds after it).
long long DecimalMagnitude(std::string_view number) {
    const std::size_t e = number.find_first_of("eE");
    const std::string_view mantissa = number.substr(0, e);
    // LeadingInt clamps the exponent, so an exponent with hundreds of digits cannot overflow the
    // sum below.
    const long long exponent = e == std::string_view::npos ? 0 : LeadingInt(number.substr(e + 1));
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t firstSignificant = mantissa.find_first_of("123456789");
    if (firstSignificant == std::string_view::npos)
        return 0;
    // Examples: "123.4" has point 3 and first significant digit at 0, giving 3; "0.005" has point
    // 1 and digit at 4, giving -2; "1e400" gives 1 + 400 = 401, so it overflows, and "1e-400"
    // gives -399, so it underflows.
    const long long position = firstSignificant < point
                                   ? static_cast<long long>(point - firstSignificant)
                                   : -static_cast<long long>(firstSignificant - point - 1);
    return position + exponent;
}

}  // namespace

int LeadingInt(std::string_view text) {
    text = SkipSpace(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Accumulate towards the limit of the sign so INT_MIN itself is representable.
    const long long limit = negative ? -static_cast<long long>(std::numeric_limits<int>::min())
                                     : std::numeric_limits<int>::max();
    long long magnitude = 0;
    for (std::size_t i = 0; i < text.size() && IsDigit(text[i]); ++i) {
        // The min keeps magnitude at or below the limit, so magnitude * 10 never overflows long
        // long; "99999999999" gives 2147483647 and "-2147483648" gives -2147483648.
        magnitude = std::min(limit, magnitude * 10 + (text[i] - '0'));
    }
    return static_cast<int>(negative ? -magnitude : magnitude);
}

float LeadingFloat(std::string_view text) {
    text = SkipSpace(text);
    // The longest prefix of the form [sign] digits [. digits] [e [sign] digits] that has at
    // least one digit in the mantissa.
    std::size_t length = (!text.empty() && (text.front() == '+' || text.front() == '-')) ? 1 : 0;
    const std::size_t signLength = length;
    std::size_t mantissaDigits = CountDigits(text, length);
    length += mantissaDigits;
    if (length < text.size() && text[length] == '.') {
        const std::size_t fraction = CountDigits(text, length + 1);
        mantissaDigits += fraction;
        length += 1 + fraction;
    }
    // Text such as "." or "-e5" has no mantissa digit and reads as 0.
    if (mantissaDigits == 0)
        return 0.0f;
    if (length < text.size() && (text[length] == 'e' || text[length] == 'E')) {
        std::size_t exponent = length + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
            ++exponent;
        const std::size_t exponentDigits = CountDigits(text, exponent);
        // An "e" without exponent digits is not part of the number, so "1e" and "1e+" read as 1.
        if (exponentDigits > 0)
            length = exponent + exponentDigits;
    }

    // from_chars takes no "+" sign.
    const std::string_view number = text.substr(signLength, length - signLength);
    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        value = DecimalMagnitude(number) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    // The sign is applied after conversion, so both overflow and underflow keep it; "-0" gives
    // negative zero.
    if (!text.empty() && text.front() == '-')
        value = -value;
    constexpr double kLargest = std::numeric_limits<float>::max();
    // The clamp turns infinity and doubles beyond the float range, such as "1e39", into the
    // largest finite float of that sign.
    return static_cast<float>(std::clamp(value, -kLargest, kLargest));
}

}  // namespace lumigrab
