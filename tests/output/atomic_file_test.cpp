// AtomicFile and its parts: short temporary names, claiming a name without replacing anything
// (each of the three ways), the regular-files-only rule for replacing, the temporary file's lock
// and the sweep of stale ones, and the signal cleanup.
#include "output/AtomicFile.h"
#include "output/NameClaim.h"
#include "output/OutputTarget.h"
#include "output/TemporaryFileRegistry.h"
#include "output/TemporaryNames.h"

#include "OutputTestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <thread>

namespace lumigrab {
namespace {

using test::OutputFolderTest;
using test::ReadBytes;
namespace fs = std::filesystem;

// Reads the whole file and returns its bytes as a string, so tests can compare contents with a
// literal.
std::string Text(const fs::path& path) {
    const auto bytes = ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

// Stops at the first step that fails: Open, then one write of all the bytes, then Commit. A short
// write counts as a failure, and Commit is then never called.
bool WriteText(AtomicFile& file, const std::string& text, std::string* error) {
    return file.Open(error) &&
           ::write(file.Fd(), text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
           file.Commit(error);
}

class AtomicFileTest : public OutputFolderTest {};

// The two target names are 240 bytes (236 'a' + ".jpg") and 244 bytes (80 three-byte characters +
// ".pdf"). The temporary name is 22 bytes for both and passes IsTemporaryName, so its length does
// not grow with the target's.
TEST_F(AtomicFileTest, TemporaryNameIsShortWhateverTheTargetName) {
    std::string chinese;
    for (int i = 0; i < 80; ++i)
        chinese += "文";  // 3 bytes each: 240 bytes
    for (const std::string& name : {std::string(236, 'a') + ".jpg", chinese + ".pdf"}) {
        SCOPED_TRACE(name.size());
        AtomicFile file(Path(name));
        std::string error;
        ASSERT_TRUE(file.Open(&error)) << error;
        EXPECT_TRUE(IsTemporaryName(file.TempPath().filename().string()));
        EXPECT_EQ(file.TempPath().filename().string().size(), 22u);
        EXPECT_TRUE(file.Commit(&error)) << error;
        EXPECT_TRUE(fs::exists(Path(name)));
    }
    // Only the two targets remain, so each Commit renamed its temporary file away and left nothing
    // behind.
    EXPECT_EQ(Names().size(), 2u);
}

// Covers both moments a ClaimNew write can find its name taken. If the name already exists, Open
// fails. If another writer creates it between Open and Commit, Commit fails. In both cases
// NameTaken is set and the existing file keeps its bytes.
TEST_F(AtomicFileTest, ClaimNewNeverReplacesAFileThatExistsOrAppearsMeanwhile) {
    test::WriteBytes(Path("before.jpg"), "earlier");
    AtomicFile early(Path("before.jpg"), ReplacePolicy::ClaimNew);
    std::string error;
    EXPECT_FALSE(early.Open(&error));
    EXPECT_TRUE(early.NameTaken());
    EXPECT_NE(error.find("before.jpg"), std::string::npos) << error;

    // Open succeeds here because "during.jpg" is still free at that moment. The file written next
    // stands in for a writer that gets there first.
    AtomicFile late(Path("during.jpg"), ReplacePolicy::ClaimNew);
    ASSERT_TRUE(late.Open(&error)) << error;
    test::WriteBytes(Path("during.jpg"), "another writer's");
    EXPECT_FALSE(late.Commit(&error));
    EXPECT_TRUE(late.NameTaken());

    EXPECT_EQ(Text(Path("before.jpg")), "earlier");
    EXPECT_EQ(Text(Path("during.jpg")), "another writer's");
    // Exactly the two names are left, so the failed Commit also removed its temporary file.
    EXPECT_EQ(Names(), (std::set<std::string>{"before.jpg", "during.jpg"}));
}

// A dangling symbolic link already holds the name, so ClaimNew must report it as taken. It must
// not follow the link and create the file the link points to.
TEST_F(AtomicFileTest, ClaimNewTakesNoLinkForAFreeName) {
    fs::create_directories(Path("elsewhere"));
    fs::create_symlink(Path("elsewhere") / "victim.jpg", Path("link.jpg"));  // dangling
    AtomicFile file(Path("link.jpg"), ReplacePolicy::ClaimNew);
    std::string error;
    EXPECT_FALSE(WriteText(file, "x", &error));
    EXPECT_TRUE(file.NameTaken());
    EXPECT_FALSE(fs::exists(Path("elsewhere") / "victim.jpg"));
}

// The default policy replaces a regular file in place. Each other kind of target must make Open
// fail: a FIFO, a folder, a symbolic link (even to a regular file) and a device. The error must
// name the target, and the target's own type must stay as it was.
TEST_F(AtomicFileTest, ReplacingAppliesToRegularFilesOnly) {
    test::WriteBytes(Path("old.pdf"), "old");
    std::string error;
    AtomicFile regular(Path("old.pdf"));
    EXPECT_TRUE(WriteText(regular, "new", &error)) << error;
    EXPECT_EQ(Text(Path("old.pdf")), "new");

    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0644), 0);
    fs::create_directories(Path("folder"));
    fs::create_symlink("old.pdf", Path("link.pdf"));
    for (const char* name : {"fifo", "folder", "link.pdf", "/dev/null"}) {
        SCOPED_TRACE(name);
        // Names starting with '/' are absolute paths, such as the device, and are used as they
        // stand. All others go into the test folder.
        const fs::path target = name[0] == '/' ? fs::path(name) : Path(name);
        const auto type = fs::symlink_status(target).type();
        AtomicFile file(target);
        EXPECT_FALSE(file.Open(&error));
        EXPECT_NE(error.find(name), std::string::npos) << error;
        // symlink_status looks at the link itself, so this check fails if the link is replaced by
        // a regular file.
        EXPECT_EQ(fs::symlink_status(target).type(), type);
    }
    // link.pdf points at old.pdf, so refusing the link is what keeps old.pdf's contents.
    EXPECT_EQ(Text(Path("old.pdf")), "new");
}

TEST(OutputTargetTest, FollowLinksLeadsToTheFileAWriteLandsOn) {
    // This test does not use the fixture's folder, so it clears its own folder first; otherwise
    // create_symlink would fail on links left by an earlier run.
    const fs::path folder = fs::temp_directory_path() / "output-tests" / "follow-links";
    fs::remove_all(folder);
    fs::create_directories(folder / "sub");
    fs::create_symlink("sub/real.pdf", folder / "first");
    fs::create_symlink(folder / "first", folder / "second");
    fs::create_symlink("loop", folder / "loop");
    EXPECT_EQ(FollowLinks(folder / "second"), folder / "sub/real.pdf");
    EXPECT_EQ(FollowLinks(folder / "plain"), folder / "plain");
    EXPECT_EQ(ClassifyTarget(FollowLinks(folder / "loop")), TargetKind::Special);
    EXPECT_EQ(ClassifyTarget(folder / "sub"), TargetKind::Folder);
    EXPECT_EQ(ClassifyTarget(folder / "sub/real.pdf"), TargetKind::Missing);
    test::WriteBytes(folder / "sub/real.pdf", "x");
    EXPECT_TRUE(SameFile(folder / "second", folder / "sub/../sub/real.pdf"));
    EXPECT_FALSE(SameFile(folder / "second", folder / "missing"));
    fs::remove_all(folder);
}

// Pairs a test-name suffix with the claim-method value passed to ClaimName.
struct ClaimCase {
    const char* name;
    unsigned methods;
};

// ClaimName takes names relative to a folder descriptor. The fixture opens the test folder once
// per test and closes it in TearDown.
class NameClaimTest : public OutputFolderTest, public ::testing::WithParamInterface<ClaimCase> {
protected:
    void SetUp() override {
        OutputFolderTest::SetUp();
        // O_DIRECTORY makes the open fail unless folder_ is a directory.
        folderFd_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(folderFd_, 0);
    }
    void TearDown() override { ::close(folderFd_); }
    int folderFd_ = -1;
};

// After a successful claim, t1 no longer exists under its own name. A Taken result leaves t2 in
// place, so removing it is up to the caller.
TEST_P(NameClaimTest, ClaimsAFreeNameAndLeavesATakenOneAlone) {
    test::WriteBytes(Path("t1"), "first");
    test::WriteBytes(Path("t2"), "second");
    EXPECT_EQ(ClaimName(folderFd_, "t1", "page.jpg", GetParam().methods), ClaimResult::Claimed);
    EXPECT_EQ(ClaimName(folderFd_, "t2", "page.jpg", GetParam().methods), ClaimResult::Taken);
    EXPECT_EQ(Text(Path("page.jpg")), "first");
    EXPECT_EQ(Names(), (std::set<std::string>{"page.jpg", "t2"}));
}

// Eight threads race for the same name with their own temporary files. Exactly one must succeed
// and the other seven must see Taken. Since 1 + 7 = 8, no call may return Failed.
TEST_P(NameClaimTest, OfManyWritersAtOnceExactlyOneGetsTheName) {
    constexpr int kWriters = 8;
    for (int i = 0; i < kWriters; ++i)
        test::WriteBytes(Path("t" + std::to_string(i)), std::to_string(i));
    std::atomic<int> claimed{0}, taken{0};
    std::vector<std::thread> writers;
    for (int i = 0; i < kWriters; ++i) {
        // i is captured by value so each thread claims from its own temporary file. The counters
        // are captured by reference and are atomic because every thread updates them.
        writers.emplace_back([&, i] {
            const std::string name = "t" + std::to_string(i);
            switch (ClaimName(folderFd_, name.c_str(), "P00000.jpg", GetParam().methods)) {
                case ClaimResult::Claimed:
                    ++claimed;
                    break;
                case ClaimResult::Taken:
                    ++taken;
                    break;
                case ClaimResult::Failed:
                    break;
            }
        });
    }
    for (std::thread& writer : writers)
        writer.join();
    EXPECT_EQ(claimed.load(), 1);
    EXPECT_EQ(taken.load(), kWriters - 1);
    EXPECT_EQ(Names().size(), static_cast<size_t>(kWriters));  // the name + 7 temporaries
}

// The lambda turns each case's name into the test-name suffix, such as ".../Link".
INSTANTIATE_TEST_SUITE_P(Methods, NameClaimTest,
                         ::testing::Values(ClaimCase{"NoReplaceRename", kClaimByNoReplaceRename},
                                           ClaimCase{"Link", kClaimByLink},
                                           ClaimCase{"ExclusiveCreateThenRename",
                                                     kClaimByExclusiveCreate}),
                         [](const auto& info) { return std::string(info.param.name); });

// The sweep must remove only the orphaned temporary file. The live temporary file is still held by
// an open AtomicFile and must survive. The user's ".lumigrab-notes.tmp" does not have the
// temporary-name form and must also stay. After the sweep, the live writer must still commit
// normally.
TEST_F(AtomicFileTest, SweepRemovesOnlyTemporaryFilesNoWriterHolds) {
    AtomicFile live(Path("live.pdf"));
    std::string error;
    ASSERT_TRUE(live.Open(&error)) << error;
    const std::string liveName = live.TempPath().filename().string();
    test::WriteBytes(Path(".lumigrab-abcd1234.tmp"), "left by a killed writer");
    test::WriteBytes(Path(".lumigrab-notes.tmp"), "a user's file of a similar name");
    test::WriteBytes(Path("scan.jpg"), "a capture");

    const int folderFd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
    // The return value is the number of files removed: here only ".lumigrab-abcd1234.tmp".
    EXPECT_EQ(SweepStaleTemporaryFiles(folderFd), 1);
    ::close(folderFd);
    EXPECT_EQ(Names(), (std::set<std::string>{".lumigrab-notes.tmp", "scan.jpg", liveName}));
    EXPECT_TRUE(live.Commit(&error)) << error;
    EXPECT_TRUE(fs::exists(Path("live.pdf")));
}

// Each signal is tested in a forked child that installs the cleanup, opens a temporary file and
// raises the signal partway through the write. The parent requires the child to die by that same
// signal, so the cleanup does not swallow it. The folder must then be empty, with no temporary
// file and no target.
TEST_F(AtomicFileTest, TemporaryFileOfAnInterruptedWriteIsRemovedOnTheSignal) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            InstallTemporaryFileCleanup();
            AtomicFile file(Path("interrupted.pdf"));
            // A null error pointer is accepted by Open here. If Open or the write fails, the child
            // falls through to _exit(3), and the WIFSIGNALED check fails.
            if (file.Open(nullptr) && ::write(file.Fd(), "partial", 7) == 7)
                std::raise(signal);
            ::_exit(3);  // not reached when the signal ends the process
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child that ended through _exit(3) instead of the signal shows up here as a normal
        // exit.
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_TRUE(Names().empty());
    }
}

}  // namespace
}  // namespace lumigrab
