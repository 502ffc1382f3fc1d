/*
 * Checks the containers against real files in a temporary folder: their names, the exact bytes of
 * each file, and what a load makes of files written by hand. The fixture gives each test its own
 * clock and a counter set back to 0. Most checks go round through the disk: a container saves,
 * plain streams read the files without the engine's file code, and a second container loads them.
 * Others write a file directly to reach states that Save does not produce, such as an unfinished
 * last line.
 */
#include "Modules/NuvroAnalytics/EventContainer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <xxhash.h>

#include "Modules/NuvroAnalytics/TestAnalyticsTimeSource.h"
#include "Platform/TestSupport/TestEnvironment.h"
#include "Runtime/File/FileUtilities.h"

using namespace NuvroEngine::Analytics;

namespace
{
std::string ReadContainerText(const std::string& path)
{
    // Binary mode keeps line ends as they are, so comparisons hold byte for byte on Windows too.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteContainerText(const std::string& path, const std::string& text)
{
    // The stream is a temporary: it replaces the old content and is closed at the end of the
    // statement, so the bytes are in the file before the next Load.
    std::ofstream(path, std::ios::binary) << text;
}

class EventContainerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateGlobalFileSystem();
        m_Folder = TestEnvironment::MakeTempFolder("containers");
        // The counter outlives a test. Without this, the names expected below would depend on
        // which tests ran before.
        EventContainer::ResetCounter();
    }
    void TearDown() override { DestroyGlobalFileSystem(); }

    std::string m_Folder;
    TestAnalyticsTimeSource m_Time;
    // The read buffer handed to Load; a test can pass a smaller size to force several reads.
    char m_Buffer[2048];
};
} // namespace

TEST_F(EventContainerTest, SavedContainersAreNamedByCreationSecondCounterAndHeaderHash)
{
    // The 123 milliseconds are dropped: second 1767225600 times 100000 is 176722560000000, and the
    // two containers add counters 0 and 1.
    m_Time.wallMs = 1767225600123ull;
    const std::string header = "{\"sessionid\":7}";
    char hash[16];
    // The seed is written out instead of taken from kSessionHashSeed, so changing the constant,
    // and with it the names of folders already on disk, fails here.
    std::snprintf(hash, sizeof(hash), "%08x", XXH32(header.data(), header.size(), 0x8f37154bu));

    EventContainer first;
    first.SetFolder(m_Folder);
    first.SetTimeSource(&m_Time);
    first.SetSessionHeader(header);
    first.AddEvent("{\"a\":1}", 0);
    ASSERT_TRUE(first.Save());
    EXPECT_EQ(first.GetName(), "176722560000000." + std::string(hash));

    EventContainer second;
    second.SetFolder(m_Folder);
    second.SetTimeSource(&m_Time);
    second.SetSessionHeader(header);
    second.AddEvent("{\"a\":2}", 0);
    ASSERT_TRUE(second.Save());
    EXPECT_EQ(second.GetName(), "176722560000001." + std::string(hash));

    // An empty header still gives eight digits, leading zeros kept.
    EXPECT_EQ(EventContainer::ParseSessionValue("5.0000abcd"), 0xabcdu);
    EXPECT_EQ(EventContainer::ParseId("176722560000001.0000abcd"), 176722560000001ull);
    // Twenty nines exceed the largest 64-bit value, 18446744073709551615, and give 0 instead of a
    // wrapped number.
    EXPECT_EQ(EventContainer::ParseId("99999999999999999999.x"), 0u);
}

TEST_F(EventContainerTest, SaveWritesTheLayoutAndLoadReadsItBack)
{
    EventContainer container;
    container.SetFolder(m_Folder);
    container.SetTimeSource(&m_Time);
    container.SetSessionHeader("{\"s\":1}");
    container.SetGroupHeader("2");
    container.AddEvent("{\"a\":1}", 0);
    // Nonzero flags bring out the "(3)" prefix, while the event before it, with flags 0, is
    // written bare.
    container.AddEvent("{\"b\":2}", 3);
    container.SetProgress(1);
    ASSERT_TRUE(container.Save());
    const std::string path = container.GetPath();
    EXPECT_EQ(ReadContainerText(path + "/s"), "{\"s\":1}");
    EXPECT_EQ(ReadContainerText(path + "/g"), "2");
    EXPECT_EQ(ReadContainerText(path + "/p"), "1");
    EXPECT_EQ(ReadContainerText(path + "/c"), "2");
    // Both headers appear here as well as in their own files, ahead of the events.
    EXPECT_EQ(ReadContainerText(path + "/e"), "(s)|{\"s\":1}\n(g)|2\n{\"a\":1}\n(3){\"b\":2}\n");
    EXPECT_FALSE(container.IsDirty());

    EventContainer loaded;
    ASSERT_TRUE(loaded.Load(m_Folder, container.GetName(), m_Buffer, sizeof(m_Buffer)));
    EXPECT_EQ(loaded.GetSessionHeader(), "{\"s\":1}");
    EXPECT_EQ(loaded.GetGroupHeader(), "2");
    EXPECT_EQ(loaded.GetProgress(), 1u);
    EXPECT_EQ(loaded.GetId(), container.GetId());
    // Dividing the id by 100000 drops the counter and leaves the creation second.
    EXPECT_EQ(loaded.GetCreationTime(), static_cast<uint32_t>(container.GetId() / 100000u));
    ASSERT_EQ(loaded.GetEventCount(), 2u);
    EXPECT_EQ(loaded.GetEvents()[1], "{\"b\":2}");
    EXPECT_EQ(loaded.GetEventFlags()[1], 3u);
}

TEST_F(EventContainerTest, EventFileLinesLoadByTheirSyntax)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> events;
        std::vector<uint32_t> flags;
        // What the "(s)|" line carries. These folders have no s file, so GetSessionHeader returns
        // this copy.
        const char* sessionCopy;
    };
    const Case cases[] = {
        {"(2){\"a\":1}\n{\"b\":2}\n", {"{\"a\":1}", "{\"b\":2}"}, {2, 0}, ""},
        {"(s)|{\"h\":1}\n{\"c\":3}\n", {"{\"c\":3}"}, {0}, "{\"h\":1}"},
        // The last line without its line end was never finished: it is lost.
        {"{\"a\":1}\n{\"unfinished\"", {"{\"a\":1}"}, {0}, ""},
        // Not a number in the parentheses: the whole line, flags 0; nothing after ")".
        {"(x){\"a\":1}\n(5)\n\n(7\n", {"(x){\"a\":1}", "", "(7"}, {0, 5, 0}, ""},
        {"(12)abc)def\n", {"abc)def"}, {12}, ""},
    };
    int index = 0;
    for (const Case& test : cases)
    {
        // Counters from 10000 up keep the counter part at five digits and give each case a folder
        // of its own: 176722560010000, then 176722560010001.
        const std::string name = "1767225600" + std::to_string(10000 + index++) + ".00000000";
        ASSERT_TRUE(CreateDirectory((m_Folder + "/" + name).c_str(), false));
        WriteContainerText(m_Folder + "/" + name + "/e", test.text);
        EventContainer loaded;
        // A small buffer makes lines span reads.
        ASSERT_TRUE(loaded.Load(m_Folder, name, m_Buffer, 3)) << test.text;
        EXPECT_EQ(loaded.GetEvents(), test.events) << test.text;
        EXPECT_EQ(loaded.GetEventFlags(), test.flags) << test.text;
        EXPECT_EQ(loaded.GetSessionHeader(), test.sessionCopy) << test.text;
    }
}

TEST_F(EventContainerTest, ALoadFailsOnlyWithoutBothTheEventsAndTheSessionHeader)
{
    const std::string name = "176722560000000.00000000";
    const std::string path = m_Folder + "/" + name;
    ASSERT_TRUE(CreateDirectory(path.c_str(), false));
    EventContainer loaded;
    // The folder exists but is empty, so neither file can be read.
    EXPECT_FALSE(loaded.Load(m_Folder, name, m_Buffer, sizeof(m_Buffer)));
    WriteContainerText(path + "/e", "");
    // An events file of length 0 counts as unreadable, the same as a missing one.
    EXPECT_FALSE(loaded.Load(m_Folder, name, m_Buffer, sizeof(m_Buffer)));
    WriteContainerText(path + "/s", "{\"h\":1}");
    WriteContainerText(path + "/p", "x");
    // The header file alone now carries the load. The progress "x" has no leading digit and reads
    // as 0.
    EXPECT_TRUE(loaded.Load(m_Folder, name, m_Buffer, sizeof(m_Buffer)));
    EXPECT_EQ(loaded.GetProgress(), 0u);
    EXPECT_EQ(loaded.GetEventCount(), 0u);
    // Without a buffer the events cannot be read.
    WriteContainerText(path + "/e", "{\"a\":1}\n");
    // ReadEvents clears the events and then refuses the null buffer; the load still succeeds
    // through the s file.
    EXPECT_TRUE(loaded.Load(m_Folder, name, nullptr, 0));
    EXPECT_EQ(loaded.GetEventCount(), 0u);
}

TEST_F(EventContainerTest, ASaveWhoseFolderCannotBeMadeFailsAndStaysDirty)
{
    EventContainer container;
    // Two levels of the path are missing, so the container's own folder cannot be created under
    // them.
    container.SetFolder(m_Folder + "/missing/level");
    container.SetTimeSource(&m_Time);
    container.SetSessionHeader("{}");
    container.AddEvent("{\"a\":1}", 0);
    EXPECT_FALSE(container.Save());
    // The dirty mark set by AddEvent survives, which tells the owner that the batch still has to
    // be saved.
    EXPECT_TRUE(container.IsDirty());
}

TEST_F(EventContainerTest, ResaveRewritesTheFilesInPlace)
{
    EventContainer container;
    container.SetFolder(m_Folder);
    container.SetTimeSource(&m_Time);
    container.SetSessionHeader("{}");
    container.AddEvent("{\"a\":1}", 2);
    ASSERT_TRUE(container.Save());
    // The events file has 18 bytes at this point. The second save finds that length unchanged and
    // adds the 8 bytes of the new line, while the c file goes from "1" to "2".
    container.AddEvent("{\"b\":2}", 0);
    ASSERT_TRUE(container.Save());
    EXPECT_EQ(ReadContainerText(container.GetPath() + "/e"), "(s)|{}\n(2){\"a\":1}\n{\"b\":2}\n");
    EXPECT_EQ(ReadContainerText(container.GetPath() + "/c"), "2");
    const std::string path = container.GetPath();
    container.MarkDeliveredAndDelete();
    // The whole folder must be gone, including the d marker created just before the deletion.
    EXPECT_FALSE(IsDirectoryCreated(path));
}

TEST_F(EventContainerTest, SavesAfterEveryEventAppendTheirLinesAndRewriteAFileChangedMeanwhile)
{
    EventContainer container;
    container.SetFolder(m_Folder);
    container.SetTimeSource(&m_Time);
    container.SetSessionHeader("{}");
    // Stays a single header line: a save that appends does not write the header again.
    std::string expected = "(s)|{}\n";
    for (int i = 0; i < 5; ++i)
    {
        const std::string event = "{\"n\":" + std::to_string(i) + "}";
        container.AddEvent(event, 2);
        ASSERT_TRUE(container.Save());
        expected += "(2)" + event + "\n";
        // Checked after each save, as a wrong start index would repeat or skip a line at once. The
        // file has 7 + 11 * (i + 1) bytes here.
        EXPECT_EQ(ReadContainerText(container.GetPath() + "/e"), expected) << i;
    }
    // Another writer left the file longer than this container wrote it: written whole.
    WriteContainerText(container.GetPath() + "/e", expected + "{\"stray\":1}\n");
    // The file now has 74 bytes where the container remembers 62, so the save cannot append and
    // starts again from the header line.
    container.AddEvent("{\"n\":5}", 0);
    ASSERT_TRUE(container.Save());
    expected += "{\"n\":5}\n";
    EXPECT_EQ(ReadContainerText(container.GetPath() + "/e").substr(0, expected.size()), expected);
    EventContainer loaded;
    ASSERT_TRUE(loaded.Load(m_Folder, container.GetName(), m_Buffer, sizeof(m_Buffer)));
    ASSERT_GE(loaded.GetEventCount(), 6u);
    // Index 5 is the event added after the change, behind the five from the loop.
    EXPECT_EQ(loaded.GetEvents()[5], "{\"n\":5}");
}
