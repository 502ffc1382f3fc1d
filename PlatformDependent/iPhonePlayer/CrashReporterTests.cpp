/*
 * Checks the crash glue from the bytes it appends to the records and texts read back from them.
 * The fixture points HOME at a temporary folder and clears the process-wide crash state around
 * each test, so reports of one test do not show up in another. Most input reports are built by
 * hand from tags and varints, independently of CrashWireWriter, so the writer and the parser are
 * not merely checked against each other. One test forks a child that really crashes and parses the
 * report it leaves behind.
 */
#include "PlatformDependent/iPhonePlayer/CrashReporter.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Modules/NuvroAnalytics/CrashReportRecord.h"
#include "Modules/NuvroAnalytics/CrashReportingState.h"
#include "Platform/CrashKit/CrashKitReport.h"
#include "Platform/CrashKit/CrashKitReporter.h"
#include "Platform/CrashKit/CrashWire.h"
#include "Platform/TestSupport/TestEnvironment.h"
#include "PlatformDependent/iPhonePlayer/PlatformServices.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

// What a writer produced, read back from a temporary file.
template <typename Write>
Bytes Written(Write write)
{
    // A fresh folder per call, so several results in one test do not mix.
    const std::string path = TestEnvironment::MakeTempFolder("wire") + "/out";
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    {
        // No Flush is called here; the bytes have to be out when the writer's life ends, which
        // this block places before close.
        CrashWireWriter writer(file);
        write(writer);
    }
    close(file);
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A report file straight from the layout: the header, then the given fields.
Bytes ReportFile(const Bytes& fields)
{
    // Four letters and the byte 1 open a report; DamagedReportsAreRefused shows that another
    // letter or a 2 in the last place is refused.
    Bytes file = {'T', 'V', 'R', 'K', 1};
    file.insert(file.end(), fields.begin(), fields.end());
    return file;
}

void Append(Bytes& out, std::initializer_list<uint8_t> bytes)
{
    out.insert(out.end(), bytes);
}

// Seven bits per byte, lowest group first, with the top bit set while more follow: 213 gives 0x55
// with the top bit, 0xD5, and then 0x01. The loop tests at its end, so that 0 still produces one
// byte.
void AppendVarint(Bytes& out, uint64_t value)
{
    do
    {
        uint8_t byte = value & 0x7F;
        value >>= 7;
        out.push_back(byte | (value != 0 ? 0x80 : 0));
    } while (value != 0);
}

// The length precedes the body, so the body has to be complete before it is passed in; later
// additions to it would not be seen.
void AppendNested(Bytes& out, uint8_t key, const Bytes& body)
{
    out.push_back(key);
    AppendVarint(out, body.size());
    out.insert(out.end(), body.begin(), body.end());
}

// Writes the text's full size, whereas the engine's writer stops at the first zero byte.
void AppendString(Bytes& out, uint8_t key, const std::string& text)
{
    out.push_back(key);
    AppendVarint(out, text.size());
    out.insert(out.end(), text.begin(), text.end());
}

// One loaded image as the parser reads it: base, size, name and identifier under fields 1 to 4.
// The address range is base up to but not including base + size.
Bytes Image(uint64_t base, uint64_t size, const std::string& name, const std::string& uuid)
{
    Bytes image;
    image.push_back(0x08);
    AppendVarint(image, base);
    image.push_back(0x10);
    AppendVarint(image, size);
    AppendString(image, 0x1A, name);
    AppendString(image, 0x22, uuid);
    return image;
}

// Each instruction pointer is wrapped in a nested frame message of its own, so a thread with four
// addresses repeats the 0x1A field four times, in stack order.
Bytes ThreadRecord(uint32_t number, bool crashed, std::initializer_list<uint64_t> pcs)
{
    Bytes thread = {0x08};
    AppendVarint(thread, number);
    Append(thread, {0x10, uint8_t(crashed ? 1 : 0)});
    for (uint64_t pc : pcs)
    {
        Bytes frame = {0x08};
        AppendVarint(frame, pc);
        AppendNested(thread, 0x1A, frame);
    }
    return thread;
}

std::string ReadText(const std::string& path)
{
    // A missing file gives an empty string, which the parser then refuses, so callers need no
    // separate check.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const Bytes& bytes)
{
    // The temporary stream is closed at the end of the statement, so the file is complete when the
    // next line runs. Folders are not created; the caller makes them first.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Gives each test an empty home folder and crash state without an exception, messages or metadata.
// The order within SetUp matters, as the paths are derived from HOME.
class CrashReporterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_PreviousHome = getenv("HOME");
        m_Home = TestEnvironment::MakeTempFolder("home");
        setenv("HOME", m_Home.c_str(), 1);
        // Comes after setenv, so that paths asked for from here on follow the new HOME and not an
        // earlier answer.
        ResetPlatformServiceCaches();
        CrashReporter::ResetForTests();
        GetCrashReportingState().Clear();
    }
    void TearDown() override
    {
        // The kit is stopped before the state its callback reads is cleared.
        CrashKitReporter::sharedReporter().disableCrashReporter();
        CrashReporter::ResetForTests();
        GetCrashReportingState().Clear();
        setenv("HOME", m_PreviousHome.c_str(), 1);
        // Again after HOME changes, so that the temporary folder's paths do not outlast the test.
        ResetPlatformServiceCaches();
    }
    std::string Reports() const { return m_Home + "/Library/Caches/CrashReports"; }
    void MakeReportsFolder() const
    {
        // One level per call, parents first, since mkdir makes no missing parents.
        mkdir((m_Home + "/Library").c_str(), 0700);
        mkdir((m_Home + "/Library/Caches").c_str(), 0700);
        mkdir(Reports().c_str(), 0700);
    }

    std::string m_PreviousHome;
    std::string m_Home;
};

TEST_F(CrashReporterTest, LengthsAreVarintsAndStringsStopAtTheirZeroByte)
{
    const std::string message(200, 'm');
    CrashReportingState state(4);
    // 200 characters need a two-byte length, and the type -2 needs the widened form, so this one
    // entry covers both cases.
    state.AddLogMessage(CrashLogEntry(message.c_str(), 7, 3, -2));
    const Bytes bytes = Written([&](CrashWireWriter& writer) { CrashReporter::WriteLogAndMetadataFields(writer, state); });
    // 0x5A, the nested length (3 + 200 + 2 + 2 + 6 = 213 = 0xD5 0x01), then 0x0A 0xC8 0x01.
    ASSERT_GE(bytes.size(), 6u);
    EXPECT_EQ(bytes[0], 0x5A);
    EXPECT_EQ(bytes[1], 0xD5);
    EXPECT_EQ(bytes[2], 0x01);
    EXPECT_EQ(bytes[3], 0x0A);
    EXPECT_EQ(bytes[4], 0xC8);
    EXPECT_EQ(bytes[5], 0x01);
    // Timestamp 7, frame count 3 and type -2; the last is 0xFFFFFFFE in five varint bytes. With
    // the 6 bytes checked above and the 200 of text this makes 216: a tag, two length bytes and
    // the 213 nested ones.
    const Bytes tail = {0x10, 0x07, 0x18, 0x03, 0x20, 0xFE, 0xFF, 0xFF, 0xFF, 0x0F};
    ASSERT_EQ(bytes.size(), 6u + 200u + tail.size());
    EXPECT_EQ(Bytes(bytes.end() - tail.size(), bytes.end()), tail);

    const Bytes exception = Written([](CrashWireWriter& writer) { CrashReporter::WriteManagedExceptionField(writer, "E", "", nullptr); });
    // The nested length 7 is 3 bytes for "E" and 2 each for the empty and the null text: null is
    // written as an empty field and not left out.
    EXPECT_EQ(exception, (Bytes{0x52, 0x07, 0x0A, 0x01, 'E', 0x12, 0x00, 0x1A, 0x00}));

    CrashReportingState metadata(4);
    metadata.SetUserMetadata(core::string("k"), core::string("v"));
    const Bytes field = Written([&](CrashWireWriter& writer) { CrashReporter::WriteLogAndMetadataFields(writer, metadata); });
    EXPECT_EQ(field, (Bytes{0x62, 0x06, 0x0A, 0x01, 'k', 0x12, 0x01, 'v'}));

    CrashReportingState empty(4);
    // Without messages and metadata not one byte is written, so an idle state leaves the report as
    // the kit wrote it.
    EXPECT_TRUE(Written([&](CrashWireWriter& writer) { CrashReporter::WriteLogAndMetadataFields(writer, empty); }).empty());

    // A message longer than the entry keeps its first 1024 bytes.
    const std::string longMessage(1500, 'x');
    EXPECT_EQ(strlen(CrashLogEntry(longMessage.c_str(), 0, 0, 0).message), 1024u);
}

// Fills the ring to different depths and reads the result through the parser, which keeps messages
// in file order, so the order seen here is the order written.
TEST_F(CrashReporterTest, AWrappedRingIsWrittenOldestFirst)
{
    struct Case
    {
        int added;
        std::vector<std::string> expected;
    };
    // An empty ring, a partly filled one, one filled exactly, and one that has wrapped. After 11
    // messages the last three have replaced slots 0 to 2, so the oldest one left is in slot 3.
    const Case cases[] = {
        {0, {}},
        {3, {"slot 0", "slot 1", "slot 2"}},
        {8, {"slot 0", "slot 1", "slot 2", "slot 3", "slot 4", "slot 5", "slot 6", "slot 7"}},
        {11, {"slot 3", "slot 4", "slot 5", "slot 6", "slot 7", "slot 0", "slot 1", "slot 2"}},
    };
    for (const Case& c : cases)
    {
        CrashReportingState state(8);
        // The text names the slot a message falls into, not its number: message 9 is "slot 1".
        for (int i = 0; i < c.added; ++i)
            state.AddLogMessage(CrashLogEntry(("slot " + std::to_string(i % 8)).c_str(), uint64_t(i), uint32_t(i), 3));
        // Set in reverse alphabetical order, so that the check below can tell key order from the
        // order of insertion.
        state.SetUserMetadata(core::string("zone"), core::string("harbour"));
        state.SetUserMetadata(core::string("build"), core::string("42"));
        const Bytes fields = Written([&](CrashWireWriter& writer) { CrashReporter::WriteLogAndMetadataFields(writer, state); });
        // The writer gives only the appended fields; the parser also wants the header in front.
        const Bytes file = ReportFile(fields);
        CrashKitReport report;
        std::string error;
        ASSERT_TRUE(ParseCrashKitReport(file.data(), file.size(), report, error)) << error;
        ASSERT_EQ(report.logMessages.size(), c.expected.size()) << c.added;
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(report.logMessages[i].message, c.expected[i]) << c.added << " " << i;
        ASSERT_EQ(report.userMetadata.size(), 2u);
        EXPECT_EQ(report.userMetadata[0].first, "build");   // key order
        EXPECT_EQ(report.userMetadata[1].second, "harbour");
    }
}

// Follows addresses through ImageForAddress into the record's frames, for matches and misses
// alike, and then once more with the masking for the device.
TEST_F(CrashReporterTest, FramesFindTheirImage)
{
    Bytes fields;
    // The lambda is called on the spot, which keeps the helper bytes out of the test's scope.
    AppendNested(fields, 0x12, [] {
        Bytes signal;
        AppendString(signal, 0x0A, "SIGSEGV");
        AppendString(signal, 0x12, "SEGV_MAPERR");
        signal.push_back(0x18);
        AppendVarint(signal, 0x10);
        return signal;
    }());
    // One address in each image, one above both and one below both. The threads come before the
    // images in the file, so matching can only happen after the whole report has been parsed.
    AppendNested(fields, 0x22, ThreadRecord(0, true, {0x100010, 0x200400, 0x900000, 0x0FF}));
    AppendNested(fields, 0x22, ThreadRecord(1, false, {0x200000}));
    AppendNested(fields, 0x2A, Image(0x100000, 0x1000, "/app/Nuvro", "AAAA"));
    AppendNested(fields, 0x2A, Image(0x200000, 0x1000, "/lib/libc.so.6", "BBBB"));
    const Bytes file = ReportFile(fields);

    CrashReportRecord record;
    core::string error;
    ASSERT_TRUE(CrashReporter::FillRecordFromReport(file.data(), file.size(), record, error)) << error.c_str();
    EXPECT_TRUE(record.nativeCrashPresent);
    EXPECT_EQ(record.signal_name, "SIGSEGV");
    EXPECT_EQ(record.signal_code, "SEGV_MAPERR");
    EXPECT_EQ(record.signal_address, 0x10u);
    EXPECT_EQ(record.signal_pc, 0u);
    ASSERT_EQ(record.threads.size(), 2u);
    ASSERT_EQ(record.threads[0].frames.size(), 4u);
    EXPECT_TRUE(record.threads[0].crashed);

    struct Expected
    {
        const char* image;
        uint64_t base;
        bool user;
        uint64_t relative;
    };
    // The offset is the address minus the image base, for example 0x200400 - 0x200000 = 0x400.
    // Only the first image counts as the user's, and a miss leaves base and offset at 0.
    const Expected expected[] = {
        {"/app/Nuvro", 0x100000, true, 0x10},
        {"/lib/libc.so.6", 0x200000, false, 0x400},
        {"Unknown", 0, false, 0},   // above every image
        {"Unknown", 0, false, 0},   // below every image
    };
    for (size_t i = 0; i < 4; ++i)
    {
        const CrashFrame& frame = record.threads[0].frames[i];
        EXPECT_EQ(frame.image_name, expected[i].image) << i;
        EXPECT_EQ(frame.image_base_address, expected[i].base) << i;
        EXPECT_EQ(frame.is_user_image, expected[i].user) << i;
        EXPECT_EQ(frame.relative_pc, expected[i].relative) << i;
        EXPECT_TRUE(frame.pdb_name.empty());
        EXPECT_FALSE(frame.managed);
    }
    EXPECT_EQ(record.threads[0].frames[0].image_uuid, "AAAA");
    // The address itself is kept even when no image contains it.
    EXPECT_EQ(record.threads[0].frames[2].absolute_pc, 0x900000u);
    EXPECT_FALSE(record.managedExceptionPresent);

    // On the device the pointer's bits above 36 are authentication bits.
    Bytes device = fields;
    // The code type "ARM-64" switches the masking on; the first half of the test has none and
    // compares addresses unchanged.
    AppendNested(device, 0x1A, [] {
        Bytes process;
        AppendString(process, 0x3A, "ARM-64");
        return process;
    }());
    AppendNested(device, 0x22, ThreadRecord(2, false, {0xA000000000100020ull}));
    const Bytes deviceFile = ReportFile(device);
    CrashReportRecord deviceRecord;
    ASSERT_TRUE(CrashReporter::FillRecordFromReport(deviceFile.data(), deviceFile.size(), deviceRecord, error));
    // The thread was appended after the two earlier ones, hence index 2. Masked to 36 bits its
    // address is 0x100020, which lies in the first image.
    EXPECT_EQ(deviceRecord.threads[2].frames[0].image_name, "/app/Nuvro");
    EXPECT_EQ(deviceRecord.threads[2].frames[0].relative_pc, 0xA000000000100020ull - 0x100000);
}

// Each damaged input must be refused with a reason, since the callers log that reason.
TEST_F(CrashReporterTest, DamagedReportsAreRefused)
{
    const Bytes good = ReportFile({0x08, 0x05});
    // From the top: no bytes, a short header, a wrong letter and a wrong fifth byte, then broken
    // fields behind a good header. The last one is a varint of ten bytes: nine carry 63 bits,
    // leaving room for a single bit in the tenth, and 0x7F has seven.
    const Bytes cases[] = {
        {},
        {'T', 'V', 'R'},
        {'X', 'V', 'R', 'K', 1},
        {'T', 'V', 'R', 'K', 2},
        ReportFile({0x08}),                     // a varint cut short
        ReportFile({0x12, 0x05, 0x0A}),         // a nested length beyond the end
        ReportFile({0x22, 0x02, 0x1A, 0x7F}),   // a frame's length beyond its thread
        ReportFile({0x0B}),                     // a wire type without a value format
        ReportFile({0x00}),                     // field number 0
        ReportFile({0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}),
    };
    for (const Bytes& bytes : cases)
    {
        CrashKitReport report;
        std::string error;
        EXPECT_FALSE(ParseCrashKitReport(bytes.data(), bytes.size(), report, error)) << bytes.size();
        EXPECT_FALSE(error.empty());
    }
    // The control case: a sound report with one field is accepted, so the refusals above come from
    // the damage and not from the header or the parser's set-up.
    CrashKitReport report;
    std::string error;
    ASSERT_TRUE(ParseCrashKitReport(good.data(), good.size(), report, error));
    EXPECT_EQ(report.timestamp, 5u);
}

// Walks one report through its whole life: left by an earlier run, saved twice at start-up, read
// for upload, its pending copy deleted, and the dated file still readable as text.
TEST_F(CrashReporterTest, ThePendingReportIsSavedListedReadAndDeleted)
{
    LogCapture log;
    // With no folder at all, loading gives null and a message, and listing gives an empty result
    // instead of an error.
    EXPECT_EQ(CrashReporter::LoadPendingReport(), nullptr);
    EXPECT_NE(log.ConsoleText().find("CrashReporter: No pending report exists at " + Reports() + "/crash-pending.tovrek\n"), std::string::npos);
    EXPECT_TRUE(CrashReporter::ListReports().empty());

    // The kit's live report of the previous run.
    Bytes fields = {0x08};
    AppendVarint(fields, 1700000000);
    Bytes exception;
    AppendString(exception, 0x0A, "NullReferenceException");
    AppendString(exception, 0x12, "Object reference not set");
    AppendString(exception, 0x1A, "Game.Battle.Update ()");
    AppendNested(fields, 0x52, exception);
    Bytes logEntry;
    AppendString(logEntry, 0x0A, "Loading district");
    // Timestamp 9, frame count 4 and type 3, each small enough for a single varint byte.
    Append(logEntry, {0x10, 0x09, 0x18, 0x04, 0x20, 0x03});
    AppendNested(fields, 0x5A, logEntry);
    const std::string live = CrashReporter::LiveReportPath().c_str();
    // The empty identifier adds no folder level, so the file lies directly in the kit's folder.
    ASSERT_EQ(live, m_Home + "/Library/Caches/com.nuvro.crashkit/live_report.tovrek");   // no bundle identifier here
    mkdir((m_Home + "/Library").c_str(), 0700);
    mkdir((m_Home + "/Library/Caches").c_str(), 0700);
    mkdir((m_Home + "/Library/Caches/com.nuvro.crashkit").c_str(), 0700);
    WriteBytes(live, ReportFile(fields));

    log.Clear();
    ASSERT_TRUE(CrashReporter::StartCrashReporting());
    // Stops the kit so that the rest of the test looks only at files; the saving has already
    // happened inside StartCrashReporting.
    CrashKitReporter::sharedReporter().disableCrashReporter();
    EXPECT_FALSE(CrashKitReporter::sharedReporter().hasPendingCrashReport());   // purged from the kit
    // The full text is compared, so an extra warning during a normal start would fail here too.
    EXPECT_EQ(log.ConsoleText(), "CrashReporter: saved pending crash report.\nCrashReporter: saved copy of pending crash report.\n");
    dynamic_array<core::string> listed = CrashReporter::ListReports();
    ASSERT_EQ(listed.size(), 2u);
    // The dated name sorts first because digits come before the "p" of "pending".
    const core::string saved = listed[0];
    EXPECT_EQ(saved.find("crash-"), 0u);
    EXPECT_NE(saved, "crash-pending.tovrek");
    EXPECT_EQ(listed[1], "crash-pending.tovrek");

    log.Clear();
    std::unique_ptr<CrashReportRecord> record = CrashReporter::LoadPendingReport();
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->managedExceptionPresent);
    EXPECT_EQ(record->type, "NullReferenceException");
    EXPECT_EQ(record->stack_trace, "Game.Battle.Update ()");
    ASSERT_EQ(record->logMessages.size(), 1u);
    EXPECT_EQ(record->logMessages[0].message, "Loading district");
    EXPECT_EQ(record->logMessages[0].frame, 4u);
    EXPECT_NE(log.ConsoleText().find("CrashReporter: Successfully deleted pending crash report after sending it: "), std::string::npos);
    // Loading removes only the pending copy; the dated report stays for scripts to list and read.
    listed = CrashReporter::ListReports();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0], saved);

    core::string text;
    // Starts at a value no report here has, so the check shows that the time was really written.
    int64_t seconds = -1;
    ASSERT_TRUE(CrashReporter::GetReportText(saved, text, seconds));
    EXPECT_EQ(seconds, 1700000000);
    EXPECT_NE(text.find("Date/Time:       2023-11-14 22:13:20 +0000\n"), core::string::npos);
    EXPECT_NE(text.find("uncaught exception 'NullReferenceException', reason: 'Object reference not set'"), core::string::npos);
    EXPECT_EQ(text.back(), '\n');
}

// Tries names that are listed, missing or shaped like paths, and checks that a refusal leaves the
// caller's time alone.
TEST_F(CrashReporterTest, OnlyListedReportNamesAreRead)
{
    MakeReportsFolder();
    // A header without fields is a valid report, though it has no time.
    WriteBytes(Reports() + "/crash-1.tovrek", ReportFile({}));
    WriteBytes(Reports() + "/crash-2.tovrek", {'n', 'o', 'p', 'e'});
    // A sound report outside the folder: if it is refused, that is due to its name and not to its
    // content.
    WriteBytes(m_Home + "/Library/Caches/secret.tovrek", ReportFile({0x08, 0x01}));
    struct Case
    {
        const char* name;
        bool read;
    };
    // "crash-2.tovrek" is listed but does not parse. "./crash-1.tovrek" would lead to a readable
    // file, yet the slash alone rules it out.
    const Case cases[] = {
        {"crash-1.tovrek", true}, {"crash-2.tovrek", false}, {"missing.tovrek", false}, {"../secret.tovrek", false},
        {"./crash-1.tovrek", false}, {"..", false}, {".", false}, {"", false}, {"/etc/passwd", false},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        core::string text;
        int64_t seconds = -7;
        EXPECT_EQ(CrashReporter::GetReportText(core::string(c.name), text, seconds), c.read) << c.name;
        if (c.read)
        {
            EXPECT_EQ(seconds, 0) << c.name;   // no timestamp in the report
        }
        else
        {
            // Still the starting value: a failed call does not write the time.
            EXPECT_EQ(seconds, -7) << c.name;
            EXPECT_EQ(log.ConsoleText(), "CrashReporter: failed to init crash report\n") << c.name;
        }
    }
}

// Covers the rule that the kit's report is purged only after a whole copy exists elsewhere.
TEST_F(CrashReporterTest, APendingReportThatCannotBeSavedStaysWithTheKit)
{
    // A file where the reports folder belongs: nothing can be saved there.
    mkdir((m_Home + "/Library").c_str(), 0700);
    mkdir((m_Home + "/Library/Caches").c_str(), 0700);
    // mkdir then fails with EEXIST, MakeFolder finds that the entry is no folder, and
    // SavePendingReport stops before writing or purging.
    WriteBytes(Reports(), {'x'});
    mkdir((m_Home + "/Library/Caches/com.nuvro.crashkit").c_str(), 0700);
    Bytes fields = {0x08};
    AppendVarint(fields, 1700000000);
    WriteBytes(CrashReporter::LiveReportPath().c_str(), ReportFile(fields));

    LogCapture log;
    EXPECT_TRUE(CrashReporter::StartCrashReporting());   // crash reporting itself runs
    EXPECT_NE(log.ConsoleText().find("CrashReporter: could not create crash report directory: "), std::string::npos) << log.ConsoleText();
    EXPECT_EQ(log.ConsoleText().find("saved pending crash report"), std::string::npos);
    EXPECT_TRUE(CrashKitReporter::sharedReporter().hasPendingCrashReport());   // kept for the next start
}

TEST_F(CrashReporterTest, AnUnparsablePendingReportStays)
{
    MakeReportsFolder();
    // The field announces 0x40, that is 64, nested bytes and none follow, so the parser runs past
    // the end and refuses.
    WriteBytes(Reports() + "/crash-pending.tovrek", {'T', 'V', 'R', 'K', 1, 0x12, 0x40});
    LogCapture log;
    EXPECT_EQ(CrashReporter::LoadPendingReport(), nullptr);
    EXPECT_NE(log.ConsoleText().find("CrashReporter: Could not parse crash report: "), std::string::npos);
    // LoadPendingReport deletes only after a record was made, so the file is still listed.
    EXPECT_EQ(CrashReporter::ListReports().size(), 1u);
}

// Relies on ResetForTests in SetUp; otherwise an earlier test's registration would make even the
// first call log the warning.
TEST_F(CrashReporterTest, TheCallbackIsRegisteredOnce)
{
    LogCapture log;
    CrashReporter::InstallCrashCallback();
    EXPECT_FALSE(log.ConsoleText().find("Crash callback already added!") != std::string::npos);
    CrashReporter::InstallCrashCallback();
    EXPECT_NE(log.ConsoleText().find("Crash callback already added!"), std::string::npos);
    // No live report yet: the callback appends nothing and creates nothing.
    CrashReporter::OnCrash();
    struct stat info{};
    EXPECT_NE(stat(CrashReporter::LiveReportPath().c_str(), &info), 0);
}

// The end-to-end check: a child starts crash reporting, fills the engine state and dies from a
// real signal, and the parent reads the report.
TEST_F(CrashReporterTest, ACrashingProcessLeavesAReportWithTheEngineFields)
{
    // Taken before the fork; the child inherits the same HOME and therefore writes to this path.
    const std::string live = CrashReporter::LiveReportPath().c_str();
    // Output still buffered at the fork would exist in both processes and could be printed twice.
    fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // The child leaves through _exit, so it does not run the parent's exit handlers or go on
        // with the remaining tests. The codes 3 and 4 tell a failed start from a signal that did
        // not end the process.
        if (!CrashReporter::StartCrashReporting())
            _exit(3);
        CrashReporter::SetManagedException("InvalidOperationException", "Battle state lost", "Game.Battle.Resolve ()\nGame.Battle.Update ()");
        CrashReportingState& state = GetCrashReportingState();
        // 40 messages exceed the ring's 32 slots, so the crash path also has to write a wrapped
        // ring.
        for (int i = 0; i < 40; ++i)
            state.AddLogMessage(CrashLogEntry(("frame " + std::to_string(i)).c_str(), uint64_t(1000 + i), uint32_t(i), 3));
        state.SetUserMetadata(core::string("district"), core::string("harbour"));
        raise(SIGSEGV);
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child must die from the signal itself: after the report is written, the crash still has
    // to end the process as it would without the kit.
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);

    const std::string bytes = ReadText(live);
    CrashKitReport report;
    std::string error;
    ASSERT_TRUE(ParseCrashKitReport(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), report, error)) << error;
    EXPECT_EQ(report.signalName, "SIGSEGV");
    EXPECT_TRUE(report.hasTimestamp);
    ASSERT_EQ(report.threads.size(), 1u);
    EXPECT_TRUE(report.threads[0].crashed);
    EXPECT_FALSE(report.threads[0].instructionPointers.empty());
    EXPECT_FALSE(report.images.empty());
    // The report names the child, so it was not left over from the parent.
    EXPECT_EQ(report.processID, uint64_t(child));
    EXPECT_TRUE(report.hasManagedException);
    EXPECT_EQ(report.exceptionType, "InvalidOperationException");
    EXPECT_EQ(report.exceptionStackTrace, "Game.Battle.Resolve ()\nGame.Battle.Update ()");
    // The ring holds the last 32 of 40, oldest first.
    ASSERT_EQ(report.logMessages.size(), size_t(CrashReportingState::kDefaultLogCapacity));
    // 40 - 32 = 8, so "frame 8" is the oldest message left. The last is number 39, with the
    // timestamp 1000 + 39.
    EXPECT_EQ(report.logMessages.front().message, "frame 8");
    EXPECT_EQ(report.logMessages.back().message, "frame 39");
    EXPECT_EQ(report.logMessages.back().timestamp, 1039u);
    ASSERT_EQ(report.userMetadata.size(), 1u);
    EXPECT_EQ(report.userMetadata[0].second, "harbour");
    // Some frame of the crashing thread lies in a loaded image.
    CrashReportRecord record;
    core::string reason;
    ASSERT_TRUE(CrashReporter::FillRecordFromReport(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), record, reason));
    // One frame with a known image is enough, as the exact stack depends on the platform and the
    // build.
    bool found = false;
    for (const CrashFrame& frame : record.threads[0].frames)
        found |= frame.image_name != "Unknown";
    EXPECT_TRUE(found);
    EXPECT_NE(FormatCrashKitReport(report, 0).find("Thread 0 Crashed:\n"), std::string::npos);
}

// Needs no files or crash state and therefore does without the fixture.
TEST(CrashStringsTest, LowerCaseTouchesOnlyAsciiLetters)
{
    // "@" and "[" are the neighbours of "A" and "Z" in ASCII, so a range off by one would change
    // them. 0xC3 0x84 is a capital letter with an umlaut in UTF-8 and has to stay as it is.
    core::string text("Crash-Pending.TOVREK \xC3\x84Z@[");
    ToLowerAsciiInPlace(text);
    EXPECT_EQ(text, "crash-pending.tovrek \xC3\x84z@[");
}
}
