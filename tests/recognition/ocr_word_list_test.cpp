// The English word list file: words and prefixes found; a file that breaks the format is not
// used at all.
#include "recognition/WordList.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace lumigrab::ocr {
namespace {

// The good file: the header line, then words in ascending order, each ended by a newline. "book"
// is also a prefix of "books", which lets the tests tell whole words from prefixes.
constexpr const char* kGood = "lumigrab-words 1\nbook\nbooks\nthe\n";

// Contains wants the whole word: "boo" is only a prefix and "thee" runs past "the". HasPrefix also
// counts a whole word as its own prefix, as "books" shows, but not one letter beyond it.
TEST(WordList, FindsWordsAndPrefixes) {
    WordList list;
    ASSERT_TRUE(list.Parse(kGood));
    EXPECT_TRUE(list.Contains("book"));
    EXPECT_TRUE(list.Contains("the"));
    EXPECT_FALSE(list.Contains("boo"));
    EXPECT_FALSE(list.Contains("thee"));
    EXPECT_FALSE(list.Contains(""));
    EXPECT_TRUE(list.HasPrefix("boo"));
    EXPECT_TRUE(list.HasPrefix("books"));
    EXPECT_FALSE(list.HasPrefix("booksx"));
    EXPECT_FALSE(list.HasPrefix("x"));
}

// The original is destroyed at the end of the inner block, so the lookup after it shows that the
// copy holds its own words.
TEST(WordList, CopiesKeepTheirWords) {
    WordList copy;
    {
        WordList original;
        ASSERT_TRUE(original.Parse(kGood));
        copy = original;
    }
    EXPECT_TRUE(copy.Contains("books"));
}

struct DamagedCase {
    const char* name;
    std::string text;
};

class DamagedList : public ::testing::TestWithParam<DamagedCase> {};

// A rejected file must leave nothing behind: no words and no prefixes.
TEST_P(DamagedList, IsNotUsed) {
    WordList list;
    EXPECT_FALSE(list.Parse(GetParam().text));
    EXPECT_TRUE(list.Empty());
    EXPECT_FALSE(list.Contains("book"));
    EXPECT_FALSE(list.HasPrefix("b"));
}

// The NulByte text is built with an explicit length of 22 (17 header bytes, 5 for the word line)
// so that the embedded zero byte stays in the string. Each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedList,
    ::testing::Values(DamagedCase{"Empty", ""}, DamagedCase{"WithoutHeader", "book\nthe\n"},
                      DamagedCase{"OtherVersion", "lumigrab-words 2\nbook\n"},
                      DamagedCase{"HeaderOnly", "lumigrab-words 1\n"},
                      DamagedCase{"CutShort", "lumigrab-words 1\nbook\nth"},
                      DamagedCase{"OutOfOrder", "lumigrab-words 1\nthe\nbook\n"},
                      DamagedCase{"Repeated", "lumigrab-words 1\nbook\nbook\n"},
                      DamagedCase{"EmptyLine", "lumigrab-words 1\nbook\n\nthe\n"},
                      DamagedCase{"Capitals", "lumigrab-words 1\nBook\nthe\n"},
                      DamagedCase{"WindowsLineEnds", "lumigrab-words 1\nbook\r\nthe\r\n"},
                      DamagedCase{"NulByte", std::string("lumigrab-words 1\nbo\0k\n", 22)},
                      DamagedCase{"AbsurdlyLongWord",
                                  "lumigrab-words 1\n" + std::string(100, 'a') + "\n"}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

TEST(WordList, LoadsAFileAndRefusesWhatIsNone) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("lumigrab-words-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "words.txt";
    // The temporary stream is flushed and closed at the end of this statement, before Load reads
    // the file.
    std::ofstream(file, std::ios::binary) << kGood;
    WordList list;
    EXPECT_TRUE(list.Load(file.string()));
    EXPECT_TRUE(list.Contains("book"));
    EXPECT_FALSE(list.Load((folder / "missing.txt").string()));
    EXPECT_TRUE(list.Empty()) << "a failed load leaves no list";
    EXPECT_FALSE(list.Load(folder.string()));
    EXPECT_FALSE(list.Load("/dev/zero"));
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace lumigrab::ocr
