// Splitting and character-class members of CStringAndFilePro, and the object's lifetime.
#include <algorithm>
#include <string_view>

#include "util/StringAndFilePro.h"

namespace lumigrab {
namespace {

// ASCII digits only; digits from other scripts fail.
template <typename Char>
bool IsDigit(Char c) {
    return c >= Char('0') && c <= Char('9');
}

// Accepts an optional leading '+' or '-' followed by ASCII digits: "-12" and "+7" pass, while "+"
// alone, "1.5" and "5-" fail. An empty string passes because the loop has nothing to reject; null
// fails.
template <typename Char>
bool IsNumberText(const Char* text) {
    if (text == nullptr) {
        return false;
    }
    const std::basic_string_view<Char> view(text);
    for (std::size_t i = 0; i < view.size(); ++i) {
        // The size test keeps a lone sign from counting as a number.
        const bool sign =
            i == 0 && view.size() >= 2 && (view[i] == Char('-') || view[i] == Char('+'));
        if (!sign && !IsDigit(view[i])) {
            return false;
        }
    }
    return true;
}

// Every character must be an ASCII letter or appear in `allowed`; a null `allowed` means letters
// only, and empty text passes.
template <typename Char>
bool IsLettersText(const Char* text, const Char* allowed) {
    if (text == nullptr) {
        return false;
    }
    const std::basic_string_view<Char> extra =
        allowed == nullptr ? std::basic_string_view<Char>() : allowed;
    return std::ranges::all_of(std::basic_string_view<Char>(text), [&](Char c) {
        const bool letter =
            (c >= Char('A') && c <= Char('Z')) || (c >= Char('a') && c <= Char('z'));
        return letter || extra.find(c) != extra.npos;
    });
}

}  // namespace

CStringAndFilePro::CStringAndFilePro() = default;
CStringAndFilePro::~CStringAndFilePro() = default;
CStringAndFilePro::CStringAndFilePro(CStringAndFilePro&& other) noexcept = default;
CStringAndFilePro& CStringAndFilePro::operator=(CStringAndFilePro&& other) noexcept = default;

// Copies own their parts, so two objects never free the same store.
CStringAndFilePro::CStringAndFilePro(const CStringAndFilePro& other)
    : parts_(other.parts_ ? std::make_unique<std::vector<std::u16string>>(*other.parts_)
                          : nullptr) {}

// The copy is built before anything changes, so a failed allocation leaves this object as it was.
CStringAndFilePro& CStringAndFilePro::operator=(const CStringAndFilePro& other) {
    if (this != &other) {
        CStringAndFilePro copy(other);
        parts_ = std::move(copy.parts_);
    }
    return *this;
}

// Splits on any character of `separator` into parts_ and returns the part count: "a,b" with ","
// gives 2, and "a," gives 2 with an empty last part. Null or empty text returns 0 before the
// clear, so the previous split's parts remain; a null or empty separator keeps the whole text as
// one part.
unsigned CStringAndFilePro::SpliteString(const char16_t* text, const char16_t* separator) {
    if (text == nullptr || *text == u'\0') {
        return 0;
    }
    if (!parts_) {
        parts_ = std::make_unique<std::vector<std::u16string>>();
    }
    parts_->clear();
    const std::u16string_view separators = separator == nullptr ? u"" : separator;
    std::u16string_view rest(text);
    for (;;) {
        const auto match = separators.empty() ? rest.npos : rest.find_first_of(separators);
        if (match == rest.npos) {
            parts_->emplace_back(rest);
            break;
        }
        parts_->emplace_back(rest.substr(0, match));
        // The skip may reach past the end when a separator character stands last.
        rest.remove_prefix(std::min(rest.size(), match + separators.size()));
    }
    return static_cast<unsigned>(parts_->size());
}

// Called twice: first with a null buffer to learn the size needed, terminator included ("abc" sets
// 4), then with a buffer of that size. An index past the parts, or no split yet, gives
// kSplitIndexOutOfRange.
int CStringAndFilePro::GetSplitedString(unsigned index, char16_t* buffer, std::size_t& size) const {
    if (!parts_ || index >= parts_->size()) {
        return kSplitIndexOutOfRange;
    }
    const std::u16string& part = (*parts_)[index];
    if (buffer == nullptr) {
        size = part.size() + 1;
        return 0;
    }
    // On a short buffer neither the buffer nor `size` changes.
    if (size < part.size() + 1) {
        return kSplitBufferTooSmall;
    }
    std::ranges::copy(part, buffer);
    buffer[part.size()] = u'\0';
    return 0;
}

bool CStringAndFilePro::IsNumber(const char* text) {
    return IsNumberText(text);
}
bool CStringAndFilePro::IsNumber(const char16_t* text) {
    return IsNumberText(text);
}

bool CStringAndFilePro::IsLetters(const char* text, const char* allowed) {
    return IsLettersText(text, allowed);
}

bool CStringAndFilePro::IsLetters(const char16_t* text, const char16_t* allowed) {
    return IsLettersText(text, allowed);
}

}  // namespace lumigrab
