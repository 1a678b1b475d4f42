// Camera trace files in the shared trace folder: lines in the trace format, and names that
// someone else put a link or a FIFO under are left alone.
#include "camera/TraceFile.h"

#include "util/TraceLogFolder.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace lumigrab {
namespace {

namespace fs = std::filesystem;

// WriteV takes a va_list, so this variadic wrapper builds one from its own arguments and closes it
// with va_end once WriteV returns.
void Write(TraceFile& trace, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    trace.WriteV(format, arguments);
    va_end(arguments);
}

// Reads the whole file back as one string, so tests can compare exact contents, including an empty
// file.
std::string Read(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The file starts with a line from an earlier run. The total length must equal exactly one
// timestamped line, which shows the trace starts the file afresh rather than appending. The clock
// digits vary, so only the fixed-width shape, the "Time: " prefix and the message suffix are
// checked.
TEST(TraceFile, WritesTimedLines) {
    const fs::path path = TraceLogFolder() / "trace-file-test-lines.log";
    std::ofstream(path) << "from an earlier run\n";
    TraceFile trace("trace-file-test-lines.log");
    Write(trace, "%s (%d), IN", "Op", 7);
    const std::string text = Read(path);
    ASSERT_EQ(text.size(), std::string("Time: 00:00:00.000 - Op (7), IN\n").size()) << text;
    EXPECT_TRUE(text.starts_with("Time: "));
    EXPECT_TRUE(text.ends_with(" - Op (7), IN\n"));
    fs::remove(path);
}

TEST(TraceFile, NeverFollowsALinkUnderItsName) {
    const fs::path victim = TraceLogFolder() / "trace-file-test-victim.txt";
    const fs::path link = TraceLogFolder() / "trace-file-test-link.log";
    std::ofstream(victim) << "precious";
    // A leftover link from an earlier run would make create_symlink fail, so it is removed first.
    fs::remove(link);
    fs::create_symlink(victim, link);
    TraceFile trace("trace-file-test-link.log");
    Write(trace, "line");
    // The link's target must keep its bytes: a write under a linked name must not reach through
    // the link.
    EXPECT_EQ(Read(victim), "precious");
    fs::remove(link);
    fs::remove(victim);
}

TEST(TraceFile, LeavesAFifoUnderItsNameAlone) {
    const fs::path fifo = TraceLogFolder() / "trace-file-test-fifo.log";
    fs::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    TraceFile trace("trace-file-test-fifo.log");
    // Opening a FIFO for writing would block until a reader appears, so this check passing at all
    // shows the FIFO was not opened as a trace.
    Write(trace, "line");  // returns at once: nobody reads the FIFO
    EXPECT_TRUE(fs::is_fifo(fifo));
    fs::remove(fifo);
}

// Append keeps the existing "earlier" line and adds after it. Empty truncates the same file to
// zero bytes.
TEST(OpenTrace, AppendKeepsWhatIsThereAndEmptyStartsAfresh) {
    const fs::path path = TraceLogFolder() / "trace-file-test-append.log";
    std::ofstream(path) << "earlier\n";
    std::FILE* appended = OpenTrace(path, TraceOpening::Append);
    ASSERT_NE(appended, nullptr);
    std::fputs("later\n", appended);
    std::fclose(appended);
    EXPECT_EQ(Read(path), "earlier\nlater\n");
    std::FILE* emptied = OpenTrace(path, TraceOpening::Empty);
    ASSERT_NE(emptied, nullptr);
    std::fclose(emptied);
    EXPECT_EQ(Read(path), "");
    fs::remove(path);
}

TEST(OpenTrace, NeitherOpeningFollowsALink) {
    const fs::path victim = TraceLogFolder() / "trace-file-test-open-victim.txt";
    const fs::path link = TraceLogFolder() / "trace-file-test-open-link.log";
    std::ofstream(victim) << "precious";
    fs::remove(link);
    fs::create_symlink(victim, link);
    // Both opening modes must refuse the symlink and return nullptr.
    for (const TraceOpening opening : {TraceOpening::Empty, TraceOpening::Append})
        EXPECT_EQ(OpenTrace(link, opening), nullptr);
    EXPECT_EQ(Read(victim), "precious");
    fs::remove(link);
    fs::remove(victim);
}

}  // namespace
}  // namespace lumigrab
