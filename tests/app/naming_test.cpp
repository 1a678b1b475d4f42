// Naming rules, temporary names, folder helpers and the free-name and prefix-list checks.
#include "app/Naming.h"
#include "app/NameRules.h"
#include "app/RecordingUiPort.h"
#include "app/StorageLayout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace lumigrab {
namespace {

namespace fs = std::filesystem;

// Tests the naming layer against a fixed clock, kMarch5, so date folders, date-time names and
// temporary names come out as exact paths. The NamingTest fixture gives each test its own emptied
// folder under the system temp directory and a RecordingUiPort. The port scripts the user's
// answers and records the messages, questions and free-name requests that MakeFilePath produces,
// and the tests read those records after the call returns. The pure checks, CheckChosenName,
// CheckFreeNameEntry and SplitPrefixList, are tested without any folder, mostly from tables.
const NameClock kMarch5{2024, 3, 5, 14, 22, 33};

class NamingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is named after the running test, so tests never share one. Removing it first
        // clears anything an earlier aborted run left behind.
        root_ = fs::temp_directory_path() /
                ("naming-" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    NamingInputs Inputs(int rule) const {
        NamingInputs inputs;
        // The inputs point at a dated subfolder of Folivo, so the results below land in
        // root_/Folivo/20240305. Prefix IMG with index 7 gives IMG00007, and language 2 selects
        // the English texts the tests compare against.
        inputs.effectiveFolder = EffectiveFolder(root_ / "Folivo", true, kMarch5);
        inputs.rule = rule;
        inputs.prefix = "IMG";
        inputs.index = 7;
        inputs.language = 2;
        return inputs;
    }

    fs::path root_;
    RecordingUiPort ui_;
};

TEST(NumberedNameTest, IndexHasAtLeastFiveDigits) {
    // The index is zero-padded to five digits and never cut: 100000 keeps all six digits, and an
    // empty prefix leaves only the digits.
    const struct {
        const char* prefix;
        int index;
        const char* expected;
    } cases[] = {{"IMG", 7, "IMG00007"},
                 {"IMG", 42, "IMG00042"},
                 {"IMG", 100000, "IMG100000"},
                 {"TXT", 0, "TXT00000"},
                 {"", 123456, "123456"}};
    for (const auto& c : cases)
        EXPECT_EQ(NumberedName(c.prefix, c.index), c.expected);
}

TEST(ImageExtensionTest, IsTheExtensionTheWriterAppends) {
    // Format and colour together pick the extension, and its case depends on the format. Format 0
    // gives jpg, or tif when colour is 2. Format 4 gives TIF, or tif when colour is 2. Format 9,
    // outside the list, falls back to jpg.
    const struct {
        int format;
        int colour;
        const char* expected;
    } cases[] = {{0, 0, "jpg"}, {0, 2, "tif"}, {1, 2, "BMP"}, {2, 0, "jpg"},
                 {3, 1, "PNG"}, {4, 0, "TIF"}, {4, 2, "tif"}, {5, 0, "GIF"},
                 {6, 3, "tga"}, {7, 0, "ras"}, {9, 0, "jpg"}};
    for (const auto& c : cases) {
        EXPECT_EQ(ImageExtension(c.format, c.colour), c.expected) << c.format << "/" << c.colour;
    }
}

TEST_F(NamingTest, FixedPrefixGoesIntoTheDateFolderAndCreatesIt) {
    // The returned path has no extension, because the writer adds it later. Creating the date
    // folder is a side effect of naming itself.
    const fs::path path = MakeFilePath(Inputs(kNamingFixedPrefix), ui_, std::nullopt, kMarch5);
    EXPECT_EQ(path, root_ / "Folivo" / "20240305" / "IMG00007");
    EXPECT_TRUE(fs::is_directory(root_ / "Folivo" / "20240305"));
    EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(NamingTest, DateTimeNameRepeatsWithinTheSameSecond) {
    const fs::path first = MakeFilePath(Inputs(kNamingDateTime), ui_, std::nullopt, kMarch5);
    // The name comes from the clock alone, down to the second. No counter or existence check tells
    // apart two calls made at the same time.
    const fs::path second = MakeFilePath(Inputs(kNamingDateTime), ui_, std::nullopt, kMarch5);
    EXPECT_EQ(first, root_ / "Folivo" / "20240305" / "20240305142233");
    EXPECT_EQ(first, second);
}

TEST_F(NamingTest, TempBasePathCarriesDateAndTime) {
    // Tmp is followed by the clock as yyyyMMddhhmmss and placed directly under the given folder,
    // with no date subfolder.
    EXPECT_EQ(TempBasePath(root_, kMarch5), root_ / "Tmp20240305142233");
}

TEST_F(NamingTest, EffectiveFolderWithoutDateFolderIsTheStorageFolder) {
    EXPECT_EQ(EffectiveFolder(root_, false, kMarch5), root_);
}

TEST_F(NamingTest, PrefixThatLeavesTheFolderIsRefused) {
    // Each of these prefixes either names a subfolder or is a dot name for the folder itself or
    // its parent. Each is refused with an empty path and one message, so four messages in all.
    for (const char* prefix : {"../up", "a/b", "..", "."}) {
        NamingInputs inputs = Inputs(kNamingFixedPrefix);
        inputs.prefix = prefix;
        EXPECT_TRUE(MakeFilePath(inputs, ui_, std::nullopt, kMarch5).empty()) << prefix;
    }
    ASSERT_EQ(ui_.messages.size(), 4u);
    EXPECT_EQ(ui_.messages[0].text, "Illegal file name prefix");
    EXPECT_EQ(ui_.messages[0].icon, MessageIcon::Error);
}

TEST_F(NamingTest, FreeNameAsksWithFolderAndExtension) {
    // The scripted answer feeds the next AskFreeName. The PDF extension passed to MakeFilePath
    // only reaches the dialog, and the returned path still has no extension.
    ui_.ScriptFreeName("invoice");
    const fs::path path = MakeFilePath(Inputs(kNamingFree), ui_, std::string("PDF"), kMarch5);
    EXPECT_EQ(path, root_ / "Folivo" / "20240305" / "invoice");
    ASSERT_EQ(ui_.freeNameRequests.size(), 1u);
    EXPECT_EQ(ui_.freeNameRequests[0].extension, "PDF");
    EXPECT_EQ(ui_.freeNameRequests[0].folder, root_ / "Folivo" / "20240305");
    EXPECT_TRUE(ui_.freeNameRequests[0].existenceTest);
}

TEST_F(NamingTest, FreeNameWithIllegalCharacterIsRefusedAndCleared) {
    ui_.ScriptFreeName("what?");
    ui_.ScriptFreeName("page");
    NamingInputs inputs = Inputs(kNamingFree);
    // Language 0 switches the refusal text, which is why the expected message below is not in
    // English.
    inputs.language = 0;
    EXPECT_EQ(MakeFilePath(inputs, ui_, std::nullopt, kMarch5).filename(), "page");
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].text, "文件名中不能包含下列任何字符:\n/ \\ : * ? < > |");
    // After the refusal the edit field is emptied, and the second scripted name, page, is then
    // accepted.
    ASSERT_EQ(ui_.freeNameEditAfterRefusal.size(), 1u);
    EXPECT_EQ(ui_.freeNameEditAfterRefusal[0], "");
}

TEST_F(NamingTest, FreeNameCancelledGivesEmptyPath) {
    ui_.ScriptFreeName(std::nullopt);
    EXPECT_TRUE(MakeFilePath(Inputs(kNamingFree), ui_, std::nullopt, kMarch5).empty());
}

TEST_F(NamingTest, FreeNameOfExistingFileAsksBeforeAccepting) {
    NamingInputs inputs = Inputs(kNamingFree);
    fs::create_directories(inputs.effectiveFolder);
    // With no extension passed, the existence test looks for scan.jpg, so typing scan raises the
    // overwrite question.
    std::ofstream(inputs.effectiveFolder / "scan.jpg") << "x";
    ui_.ScriptFreeName("scan");  // No: the dialog stays open
    ui_.ScriptAnswer(false);
    ui_.ScriptFreeName("scan");  // Yes: overwrite
    ui_.ScriptAnswer(true);
    EXPECT_EQ(MakeFilePath(inputs, ui_, std::nullopt, kMarch5).filename(), "scan");
    ASSERT_EQ(ui_.questions.size(), 2u);
    EXPECT_EQ(ui_.questions[0], "File exists, overwrite it ?");
    // Answering No keeps the typed name in the edit field, unlike the illegal-character refusal,
    // which clears it.
    EXPECT_EQ(ui_.freeNameEditAfterRefusal, std::vector<std::string>{"scan"});
}

TEST_F(NamingTest, FreeNameExistenceTestLooksForTheFileTheWriterWrites) {
    NamingInputs inputs = Inputs(kNamingFree);
    fs::create_directories(inputs.effectiveFolder);
    // Another file on a file system that tells cases apart: nothing to ask about.
    std::ofstream(inputs.effectiveFolder / "notes.JPG") << "x";
    ui_.ScriptFreeName("notes");
    EXPECT_EQ(MakeFilePath(inputs, ui_, std::nullopt, kMarch5).filename(), "notes");
    // A link of the written name counts as a file, even one that leads nowhere.
    fs::create_symlink("nowhere", inputs.effectiveFolder / "link.jpg");
    ui_.ScriptFreeName("link");
    // std::filesystem::exists follows the link and reports false for its missing target. The
    // existence test therefore has to look at the directory entry itself to raise the question.
    EXPECT_TRUE(MakeFilePath(inputs, ui_, std::nullopt, kMarch5).empty());
    EXPECT_EQ(ui_.questions, std::vector<std::string>{"File exists, overwrite it ?"});
}

// A port that hands back whatever it likes must still not lead out of the folder.
class CarelessPort : public RecordingUiPort {
public:
    std::optional<std::string> AskFreeName(const FreeNameRequest&) override { return ".."; }
};

TEST_F(NamingTest, FreeNameIsCheckedEvenWhenThePortSkipsTheDialogRules) {
    CarelessPort port;
    // The name returned by the port is checked again after the dialog, so .. still gives an empty
    // path and one message.
    EXPECT_TRUE(MakeFilePath(Inputs(kNamingFree), port, std::nullopt, kMarch5).empty());
    EXPECT_EQ(port.messages.size(), 1u);
}

TEST(FreeNameEntryTest, Verdicts) {
    RecordingUiPort ui;
    // The folder does not exist, so no name can collide and only the text of the entry decides the
    // verdict.
    const FreeNameRequest request{fs::temp_directory_path() / "no-such-folder", "JPG", 2, true};
    // Stay keeps the entry as typed. StayCleared, below, also empties it.
    EXPECT_EQ(CheckFreeNameEntry(request, "", ui), FreeNameVerdict::Stay);
    EXPECT_EQ(ui.messages.back().text, "File name is empty.");
    for (const char* bad : {"a\\b", "a/b", "a:b", "a*b", "a?b", "a<b", "a>b", "a|b", "..", "."}) {
        EXPECT_EQ(CheckFreeNameEntry(request, bad, ui), FreeNameVerdict::StayCleared) << bad;
    }
    // Dots are refused only when the name is nothing but dots. Leading dots before other
    // characters are fine, and so is non-ASCII text with spaces.
    EXPECT_EQ(CheckFreeNameEntry(request, "..report", ui), FreeNameVerdict::Accept);
    EXPECT_EQ(CheckFreeNameEntry(request, "报告 2024", ui), FreeNameVerdict::Accept);
}

TEST(NameTextsTest, ThreeLanguages) {
    EXPECT_STREQ(EmptyNameText(0), "文件名不能为空！");
    EXPECT_STREQ(EmptyNameText(1), "檔案名不能為空!");
    EXPECT_STREQ(FileExistsText(1), "當前文件已存在，請重新輸入？");
    EXPECT_STREQ(IllegalPrefixText(0), "文件名前缀格式不正确！");
    EXPECT_STREQ(IllegalPrefixText(1), "檔案名首碼格式不正確！");
    EXPECT_STREQ(IllegalNameCharactersText(2),
                 "File name contains unsupported characters, such as \n/ \\ : * ? < > |");
    EXPECT_STREQ(IllegalNameCharactersText(1), "檔案名中不能包含下列任何字元:\n/ \\ : * ? < > |");
}

TEST(PrefixListTest, EveryItemMustBeAUsableName) {
    // The list is all or nothing. One bad item empties the whole result: an empty item from a
    // doubled, leading or trailing bar, an illegal or control character, or an item that is too
    // long.
    EXPECT_EQ(SplitPrefixList("A"), std::vector<std::string>{"A"});
    EXPECT_EQ(SplitPrefixList("IMG|TXT|JPG"), (std::vector<std::string>{"IMG", "TXT", "JPG"}));
    // The longest prefix leaves room for the index digits and the bytes appended after the name.
    // One more p is refused below.
    const std::string longest(kMaxFileNameBytes - kIndexDigitBytes - kAppendedNameBytes, 'p');
    EXPECT_EQ(SplitPrefixList("A|" + longest), (std::vector<std::string>{"A", longest}));
    for (const std::string& refused :
         std::vector<std::string>{"A||B", "A|B|", "|A", "", "A|../x", "A|b/c", "..|A", "A|b:c",
                                  "A|b\tc", "A|" + longest + "p"}) {
        EXPECT_TRUE(SplitPrefixList(refused).empty()) << refused;
    }
}

struct ChosenNameCase {
    const char* name;
    std::string text;
    // The bytes that will follow the text in the final name: kIndexDigitBytes for a prefix and 0
    // for a free name.
    std::size_t following;
    NameCheck expected;
};

class ChosenNameTest : public ::testing::TestWithParam<ChosenNameCase> {};

TEST_P(ChosenNameTest, OneRuleForEveryChosenName) {
    EXPECT_EQ(CheckChosenName(GetParam().text, GetParam().following), GetParam().expected);
}

// Each row is named from its name field, so a failure reports its row. Control characters such as
// line feed, DEL and ESC are illegal too. A free name may be 10 bytes longer than a prefix, 236
// against 226, because no index digits follow it.
INSTANTIATE_TEST_SUITE_P(
    Table, ChosenNameTest,
    ::testing::Values(
        ChosenNameCase{"Plain", "IMG", kIndexDigitBytes, NameCheck::Accepted},
        ChosenNameCase{"Chinese", "发票 2024", 0, NameCheck::Accepted},
        ChosenNameCase{"LeadingDots", "..report", 0, NameCheck::Accepted},
        ChosenNameCase{"Empty", "", 0, NameCheck::Empty},
        ChosenNameCase{"Slash", "a/b", 0, NameCheck::IllegalCharacters},
        ChosenNameCase{"Backslash", "a\\b", 0, NameCheck::IllegalCharacters},
        ChosenNameCase{"Colon", "a:b", 0, NameCheck::IllegalCharacters},
        ChosenNameCase{"Star", "a*", 0, NameCheck::IllegalCharacters},
        ChosenNameCase{"Question", "a?", 0, NameCheck::IllegalCharacters},
        ChosenNameCase{"Angles", "<a>", 0, NameCheck::IllegalCharacters},
        ChosenNameCase{"Bar", "a|b", 0, NameCheck::IllegalCharacters},
        ChosenNameCase{"OnlyDots", "...", 0, NameCheck::IllegalCharacters},
        ChosenNameCase{"LineBreak", "a\nb", 0, NameCheck::IllegalCharacters},
        ChosenNameCase{"Delete", "a\x7F", 0, NameCheck::IllegalCharacters},
        ChosenNameCase{"Escape", "\x1B[31m", 0, NameCheck::IllegalCharacters},
        // 255 bytes with the index digits, "_999", "-2147483647" and ".jpg".
        ChosenNameCase{"LongestPrefix", std::string(226, 'p'), kIndexDigitBytes,
                       NameCheck::Accepted},
        ChosenNameCase{"PrefixTooLong", std::string(227, 'p'), kIndexDigitBytes,
                       NameCheck::TooLong},
        ChosenNameCase{"LongestFreeName", std::string(236, 'n'), 0, NameCheck::Accepted},
        ChosenNameCase{"FreeNameTooLong", std::string(237, 'n'), 0, NameCheck::TooLong},
        // Bytes count, not characters: 79 Chinese characters are 237 bytes.
        ChosenNameCase{"ChineseFreeNameTooLong",
                       [] {
                           std::string name;
                           for (int i = 0; i < 79; ++i)
                               name += "文";
                           return name;
                       }(),
                       0, NameCheck::TooLong}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FreeNameEntryTest, TooLongNameIsRefusedWithItsText) {
    RecordingUiPort ui;
    const FreeNameRequest request{fs::temp_directory_path() / "no-such-folder", "JPG", 2, true};
    // A name that is too long gets Stay rather than StayCleared, so the entry is kept for
    // shortening.
    EXPECT_EQ(CheckFreeNameEntry(request, std::string(300, 'n'), ui), FreeNameVerdict::Stay);
    EXPECT_EQ(ui.messages.back().text, "File name is too long.");
}

TEST_F(NamingTest, FolderHelpers) {
    const fs::path deep = root_ / "a" / "b" / "c";
    EXPECT_FALSE(FolderExists(deep));
    EXPECT_TRUE(CreateFolder(deep));
    // A trailing slash or backslash after the folder name is accepted.
    EXPECT_TRUE(FolderExists(deep.string() + "/"));
    EXPECT_TRUE(FolderExists(deep.string() + "\\"));
    // MakeDirectories treats the last component as a file name and creates only the folders above
    // it.
    EXPECT_TRUE(MakeDirectories(root_ / "x" / "y" / "file"));
    EXPECT_TRUE(fs::is_directory(root_ / "x" / "y"));
    EXPECT_FALSE(fs::exists(root_ / "x" / "y" / "file"));
}

TEST_F(NamingTest, FolderCannotBeCreatedUnderAFile) {
    std::ofstream(root_ / "plain") << "x";
    // A regular file partway along the path makes each helper return false rather than throw.
    EXPECT_FALSE(CreateFolder(root_ / "plain" / "sub"));
    EXPECT_FALSE(MakeDirectories(root_ / "plain" / "sub" / "name"));
    EXPECT_FALSE(PrepareStorageFolders(root_ / "plain" / "sub", root_ / "plain" / "sub" / "d"));
}

}  // namespace
}  // namespace lumigrab
