#include "recognition/WordSpelling.h"

#include "recognition/LineText.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <optional>

namespace lumigrab::ocr {

namespace {

// Bounds the search of one word: list prefixes cut it short in any real word, this keeps a
// long run of noise from taking long.
constexpr int kMostSteps = 20000;

bool IsLetter(const std::string& piece) {
    return piece.size() == 1 && std::isalpha(static_cast<unsigned char>(piece[0]));
}

bool IsDigit(const std::string& piece) {
    return piece.size() == 1 && std::isdigit(static_cast<unsigned char>(piece[0]));
}

// Marks the classifier gives the small l: a bar, a bracket, and the slash for the slanted l
// of italics.
bool IsLetterLikeMark(const std::string& piece) {
    return piece == "|" || piece == "]" || piece == "[" || piece == "/";
}

// A Chinese character (GBK) inside a Latin word: touching letters read as one (rr, ri).
bool IsChinese(const std::string& piece) {
    return piece.size() == 2 && static_cast<unsigned char>(piece[0]) >= 0xB0;
}

bool IsUpper(const std::string& piece) {
    return IsLetter(piece) && std::isupper(static_cast<unsigned char>(piece[0]));
}

int Right(const cv::Rect& rect) {
    return rect.x + rect.width - 1;
}

// The pieces [first, last) of one word: letters, digits and rejected characters without a
// word gap between them.
struct Token {
    std::size_t first, last;
};

std::vector<Token> Tokens(const std::vector<std::string>& pieces,
                          const std::vector<cv::Rect>& rects, int charHeight) {
    auto wordLike = [&](std::size_t i) {
        return IsLetter(pieces[i]) || IsLetterLikeMark(pieces[i]) || IsDigit(pieces[i]) ||
               IsChinese(pieces[i]) || pieces[i] == " ";
    };
    std::vector<Token> tokens;
    for (std::size_t i = 0; i < pieces.size();) {
        if (!wordLike(i)) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < pieces.size() && wordLike(end) &&
               !SeparatesWords(rects[end - 1], rects[end], charHeight))
            ++end;
        tokens.push_back({i, end});
        i = end;
    }
    return tokens;
}

// Worth checking against the list: a word of letters, perhaps with one of them misread as a
// digit or a Chinese character or not read at all, and no acronym (all capitals, which names
// and codes are). A run mostly of digits is a number or a code.
bool LooksLikeWord(const std::vector<std::string>& pieces, const Token& token) {
    int letters = 0, digits = 0, chinese = 0, capitals = 0;
    for (std::size_t i = token.first; i < token.last; ++i) {
        letters += IsLetter(pieces[i]) || IsLetterLikeMark(pieces[i]) ? 1 : 0;
        digits += IsDigit(pieces[i]) ? 1 : 0;
        chinese += IsChinese(pieces[i]) ? 1 : 0;
        capitals += IsUpper(pieces[i]) ? 1 : 0;
    }
    if (letters == 0 || capitals == letters || digits + chinese > 1)
        return false;
    // A Chinese character in a Latin line beside a letter is touching letters (th read as
    // one); a digit beside two letters may be a code's (B2B), whose letters are capitals; beside
    // two small letters it is touching letters too (fi read as 6 in 6le).
    if (chinese == 1)
        return true;
    return letters >= (digits == 1 && capitals > 0 ? 3 : 2);
}

std::optional<std::string> SmallLetters(const std::vector<std::string>& pieces,
                                        const Token& token) {
    std::string word;
    for (std::size_t i = token.first; i < token.last; ++i) {
        if (IsLetterLikeMark(pieces[i]))
            word += 'l';
        else if (IsLetter(pieces[i]))
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(pieces[i][0])));
        else
            return std::nullopt;
    }
    return word;
}

// A letter a run of columns may be, with the classifier's distance for it (the nearer of its
// two cases) and whether that nearer one is the capital.
struct LetterChoice {
    char letter;  // small
    double distance;
    bool capital;
};

std::vector<LetterChoice> LetterChoices(const ColumnReading& reading, double mostDistance) {
    std::vector<LetterChoice> choices;
    for (std::size_t k = 0; k < reading.classes.size(); ++k) {
        if (!IsLetter(reading.classes[k]) || reading.distances[k] > mostDistance)
            continue;
        const unsigned char c = static_cast<unsigned char>(reading.classes[k][0]);
        const char small = static_cast<char>(std::tolower(c));
        if (std::none_of(choices.begin(), choices.end(),
                         [small](const LetterChoice& o) { return o.letter == small; }))
            choices.push_back({small, reading.distances[k], std::isupper(c) != 0});
    }
    return choices;
}

// The search over the readings inside one word's columns for list words.
class WordSearch {
public:
    WordSearch(const std::vector<ColumnReading>& readings, int left, int right,
               const WordList& words, double mostDistance)
        : words_(words), right_(right) {
        for (const ColumnReading& reading : readings) {
            if (reading.rect.x >= left && Right(reading.rect) <= right) {
                inside_.push_back(&reading);
                choices_.push_back(LetterChoices(reading, mostDistance));
            }
        }
    }

    struct Found {
        std::string word;
        std::vector<std::size_t> readings;  // indices into inside_, one per letter
        bool firstCapital = false;
        double distance = std::numeric_limits<double>::infinity();  // sum over the letters
    };

    Found Best(int left) {
        Walk(left, 0.0);
        return best_;
    }

    const ColumnReading& Reading(std::size_t k) const { return *inside_[k]; }

private:
    void Walk(int start, double sum) {
        for (std::size_t k = 0; k < inside_.size(); ++k) {
            if (inside_[k]->rect.x != start)
                continue;
            for (const LetterChoice& choice : choices_[k]) {
                if (++steps_ > kMostSteps)
                    return;
                word_.push_back(choice.letter);
                path_.push_back(k);
                if (path_.size() == 1)
                    firstCapital_ = choice.capital;
                if (words_.HasPrefix(word_))
                    Reached(k, sum + choice.distance);
                word_.pop_back();
                path_.pop_back();
            }
        }
    }

    void Reached(std::size_t k, double sum) {
        const int end = Right(inside_[k]->rect);
        if (end == right_) {
            if (word_.size() >= 2 && sum < best_.distance && words_.Contains(word_))
                best_ = {word_, path_, firstCapital_, sum};
            return;
        }
        // The next run of columns starts at the first reading beginning after this one.
        int next = std::numeric_limits<int>::max();
        for (const ColumnReading* reading : inside_) {
            if (reading->rect.x > end)
                next = std::min(next, reading->rect.x);
        }
        if (next != std::numeric_limits<int>::max())
            Walk(next, sum);
    }

    const WordList& words_;
    const int right_;
    std::vector<const ColumnReading*> inside_;
    std::vector<std::vector<LetterChoice>> choices_;
    std::string word_;
    std::vector<std::size_t> path_;
    bool firstCapital_ = false;
    int steps_ = 0;
    Found best_;
};

// Width, in character heights, from which a run of columns may hold two letters (as in the
// lattice's cuts of touching letters).
constexpr double kTwoLettersShare = 0.5;

// A run of columns read as a letter this close is that letter: touching letters read as one
// lie farther from it (fi read as h or n, li as h, at 0.17 and more on rendered pages), and
// each cut tried costs two classifications.
constexpr double kWellReadLetter = 0.15;

bool WellReadLetter(const ColumnReading& reading) {
    return !reading.classes.empty() && IsLetter(reading.classes.front()) &&
           reading.distances.front() < kWellReadLetter;
}

// The readings wide enough for two letters, not read well as one, that no other reading
// starts inside: ink the lattice never cut.
std::vector<ColumnReading> WholeRuns(const std::vector<ColumnReading>& readings, int charHeight) {
    std::vector<ColumnReading> whole;
    for (const ColumnReading& reading : readings) {
        const bool cut = std::any_of(readings.begin(), readings.end(), [&](const ColumnReading& o) {
            return o.rect.x > reading.rect.x && o.rect.x <= Right(reading.rect);
        });
        if (!cut && reading.rect.width >= kTwoLettersShare * charHeight && !WellReadLetter(reading))
            whole.push_back(reading);
    }
    return whole;
}

// Widths, in character heights, of a piece that may be the left part of a wide letter cut in
// two (the m's first stem read as I or r), and of the two pieces joined.
constexpr double kLeftPartShare = 0.6;
constexpr double kWideLetterShare = 1.6;

// The lattice may have kept only the cut path through a wide letter (m read as In or rn, or
// its first stem rejected with the letter before): runs of columns read side by side, the
// left one narrow and both together no wider than a wide letter, joined into one.
std::vector<cv::Rect> JoinedNeighbours(const std::vector<ColumnReading>& readings, int charHeight) {
    const int mostGap = std::max(2, charHeight / 10);
    std::vector<cv::Rect> joined;
    for (const ColumnReading& left : readings) {
        if (left.rect.width > kLeftPartShare * charHeight)
            continue;
        for (const ColumnReading& right : readings) {
            const int gap = right.rect.x - Right(left.rect) - 1;
            const cv::Rect both = left.rect | right.rect;
            if (gap >= 0 && gap <= mostGap && both.width <= kWideLetterShare * charHeight &&
                std::find(joined.begin(), joined.end(), both) == joined.end())
                joined.push_back(both);
        }
    }
    return joined;
}

// The classifier's distance for a piece as read: a rejected character costs the reject
// distance, a rewritten one (no class of its reading) its reading's best.
double DistanceAsRead(const std::string& piece, const cv::Rect& rect,
                      const std::vector<ColumnReading>& readings, double rejectDistance) {
    if (piece == " ")
        return rejectDistance;
    for (const ColumnReading& reading : readings) {
        if (reading.rect.x != rect.x || reading.rect.width != rect.width)
            continue;
        const auto it = std::find(reading.classes.begin(), reading.classes.end(), piece);
        if (it != reading.classes.end())
            return reading.distances[it - reading.classes.begin()];
        return reading.distances.empty() ? rejectDistance : reading.distances.front();
    }
    return rejectDistance;
}

}  // namespace

void SpellWords(std::vector<std::string>& pieces, std::vector<cv::Rect>& rects,
                const std::vector<cv::Rect>& cuts, const ColumnReader& read,
                const LetterSplitter& split, const WordList& words, int charHeight,
                const SpellingRules& rules) {
    if (words.Empty())
        return;
    const std::vector<Token> tokens = Tokens(pieces, rects, charHeight);
    // Right to left, so that a replaced word's new length leaves the tokens before it valid.
    for (auto token = tokens.rbegin(); token != tokens.rend(); ++token) {
        if (!LooksLikeWord(pieces, *token))
            continue;
        if (const std::optional<std::string> asRead = SmallLetters(pieces, *token);
            asRead && words.Contains(*asRead)) {
            for (std::size_t i = token->first; i < token->last; ++i) {
                if (IsLetterLikeMark(pieces[i]))
                    pieces[i][0] = 'l';  // a one-byte mark
            }
            continue;
        }
        const int left = rects[token->first].x;
        const int right = Right(rects[token->last - 1]);
        std::vector<ColumnReading> inWord;
        for (const cv::Rect& cut : cuts) {
            if (cut.x >= left && Right(cut) <= right)
                inWord.push_back(read(cut));
        }
        for (const cv::Rect& joined : JoinedNeighbours(inWord, charHeight)) {
            if (std::none_of(inWord.begin(), inWord.end(),
                             [&](const ColumnReading& r) { return r.rect == joined; }))
                inWord.push_back(read(joined));
        }
        double sum = 0;
        for (std::size_t i = token->first; i < token->last; ++i)
            sum += DistanceAsRead(pieces[i], rects[i], inWord, rules.rejectDistance);

        for (const ColumnReading& reading : WholeRuns(inWord, charHeight)) {
            for (ColumnReading& part : split(reading.rect))
                inWord.push_back(std::move(part));
        }
        WordSearch search(inWord, left, right, words, rules.mostDistance);
        const WordSearch::Found found = search.Best(left);
        // The loss is the rise of the summed distance per character as read: a letter added
        // by a cut costs its whole distance, so splitting ink into more letters must pay.
        if (found.distance > sum + rules.mostLoss * (token->last - token->first))
            continue;
        // Case: small letters; the first stays a capital read as one, from the same ink or
        // from ink whose nearest class is the capital too (a capital cut apart from a small
        // letter is not one: m read as In). An i spelled from a stem read without its dot (l,
        // 1, |) is the capital I.
        const bool sameFirstInk =
            search.Reading(found.readings.front()).rect.width == rects[token->first].width;
        const bool dotlessStem = found.word[0] == 'i' && sameFirstInk &&
                                 (pieces[token->first] == "l" || pieces[token->first] == "1" ||
                                  pieces[token->first] == "|");
        const bool capital =
            dotlessStem || (IsUpper(pieces[token->first]) && (sameFirstInk || found.firstCapital));
        std::vector<std::string> newPieces;
        std::vector<cv::Rect> newRects;
        for (std::size_t k = 0; k < found.word.size(); ++k) {
            const char c =
                k == 0 && capital
                    ? static_cast<char>(std::toupper(static_cast<unsigned char>(found.word[0])))
                    : found.word[k];
            newPieces.emplace_back(1, c);
            newRects.push_back(search.Reading(found.readings[k]).rect);
        }
        pieces.erase(pieces.begin() + token->first, pieces.begin() + token->last);
        pieces.insert(pieces.begin() + token->first, newPieces.begin(), newPieces.end());
        rects.erase(rects.begin() + token->first, rects.begin() + token->last);
        rects.insert(rects.begin() + token->first, newRects.begin(), newRects.end());
    }
}

}  // namespace lumigrab::ocr
