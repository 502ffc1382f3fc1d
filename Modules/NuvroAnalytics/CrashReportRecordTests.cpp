/*
 * Checks the crash record mostly through its JSON output: each test fills a record, writes it,
 * parses the text again and looks at the resulting members. The cases cover a fresh record, texts
 * around their byte limits, and thread and frame lists filled to the maximum.
 */
#include "Modules/NuvroAnalytics/CrashReportRecord.h"

#include <gtest/gtest.h>

#include <string>

#include <rapidjson/document.h>

namespace
{
// The parser copies strings into the document, so the result stays valid after the local text is
// gone.
rapidjson::Document ParseCrashRecord(const CrashReportRecord& record)
{
    const core::string text = record.ToJson();
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    // ASSERT macros need a function returning void, so a parse error is only recorded here and the
    // caller goes on with the document it gets.
    EXPECT_FALSE(document.HasParseError()) << text.c_str();
    return document;
}
} // namespace

TEST(CrashReportRecordTest, ANewRecordCountsOnceWithItsOwnIdAndEmptyLists)
{
    const CrashReportRecord first;
    // Exists only to show that two records draw different ids.
    const CrashReportRecord second;
    const rapidjson::Document document = ParseCrashRecord(first);
    ASSERT_TRUE(document.IsObject());
    EXPECT_EQ(document["counter"].GetUint(), 1u);
    const std::string id = document["client_report_id"].GetString();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdefABCDEF"), std::string::npos) << id;
    EXPECT_NE(first.client_report_id, second.client_report_id);
    // These lists must be present even when empty, while the two crash sections below are left out
    // altogether.
    for (const char* list : {"build_tags", "enabled_vr_devices", "log_messages", "user_metadata"})
    {
        ASSERT_TRUE(document.HasMember(list)) << list;
        EXPECT_TRUE(document[list].IsArray() && document[list].Empty()) << list;
    }
    EXPECT_FALSE(document.HasMember("managed_exception"));
    EXPECT_FALSE(document.HasMember("native_crash"));
    // The members come in their fixed order: the snapshot first, then the count and lists.
    auto member = document.MemberBegin();
    EXPECT_STREQ(member->name.GetString(), "app_build");
    member = document.MemberEnd() - 1;
    EXPECT_STREQ(member->name.GetString(), "user_metadata");
    // Third from the end only because both crash sections are absent; they would stand between the
    // count and the log messages.
    EXPECT_STREQ((document.MemberEnd() - 3)->name.GetString(), "counter");
}

TEST(CrashReportRecordTest, TextsAreKeptToTheirLimitsInWholeCharacters)
{
    struct Case
    {
        std::string text;
        size_t limit;
        size_t kept;
    };
    const std::string euro = "\xE2\x82\xAC"; // three bytes
    // The last byte that fits decides: 1022 letters and the three-byte sign make 1025 bytes, so
    // the whole sign goes and 1022 remain, while 1021 letters and the sign make exactly 1024 and
    // stay untouched.
    const Case cases[] = {
        {std::string(2000, 'm'), 1024, 1024},
        {std::string(70000, 's'), 65535, 65535},
        {std::string(1022, 'm') + euro, 1024, 1022},
        {std::string(1021, 'm') + euro, 1024, 1024},
        {std::string(10, 'm'), 1024, 10},
    };
    for (const Case& test : cases)
    {
        CrashReportRecord record;
        record.managedExceptionPresent = true;
        // The limit selects the setter under test. Exception messages and log messages share the
        // 1024 limit, so one case checks both.
        if (test.limit == CrashReportRecord::kMaximumMessageBytes)
        {
            record.SetManagedExceptionMessage(core::string(test.text.c_str(), test.text.size()));
            record.AddLogEntry({core::string(test.text.c_str(), test.text.size()), 5, 6, 2});
            EXPECT_EQ(record.message.size(), test.kept) << test.text.size();
            ASSERT_EQ(record.logMessages.size(), 1u);
            EXPECT_EQ(record.logMessages[0].message.size(), test.kept) << test.text.size();
            EXPECT_EQ(record.logMessages[0].ts, 5u);
        }
        else
        {
            record.SetManagedExceptionStackTrace(core::string(test.text.c_str(), test.text.size()));
            EXPECT_EQ(record.stack_trace.size(), test.kept);
        }
        const rapidjson::Document document = ParseCrashRecord(record);
        ASSERT_TRUE(document.HasMember("managed_exception"));
    }
}

TEST(CrashReportRecordTest, ThreadsAndFramesStopAtTheirLimitsAndAreWritten)
{
    CrashReportRecord record;
    // Without this flag the threads would be counted by the record but missing from the JSON.
    record.nativeCrashPresent = true;
    record.signal_name = "SIGSEGV";
    CrashThread thread;
    thread.name = "main";
    thread.crashed = true;
    CrashFrame frame;
    frame.image_name = "Game";
    frame.absolute_pc = 0x1000;
    // Fills the thread to exactly its limit, so the next call is the first that must fail.
    for (size_t i = 0; i < CrashThread::kMaximumFrames; ++i)
        ASSERT_TRUE(thread.AddFrame(frame));
    EXPECT_FALSE(thread.AddFrame(frame));
    EXPECT_EQ(thread.frames.size(), CrashThread::kMaximumFrames);
    ASSERT_TRUE(record.AddThread(thread));
    CrashThread small;
    small.number = 7;
    // Starts at 1 because the large thread already takes one place; 1023 small ones bring the
    // record to 1024. They have no frames, which keeps the output small.
    for (size_t i = 1; i < CrashReportRecord::kMaximumThreads; ++i)
        ASSERT_TRUE(record.AddThread(small));
    EXPECT_FALSE(record.AddThread(small));

    const rapidjson::Document document = ParseCrashRecord(record);
    const rapidjson::Value& crash = document["native_crash"];
    EXPECT_STREQ(crash["signal_name"].GetString(), "SIGSEGV");
    ASSERT_EQ(crash["threads"].Size(), CrashReportRecord::kMaximumThreads);
    // Threads keep the order in which they were added, so the large one comes first.
    const rapidjson::Value& first = crash["threads"][0];
    EXPECT_TRUE(first["crashed"].GetBool());
    ASSERT_EQ(first["frames"].Size(), CrashThread::kMaximumFrames);
    EXPECT_EQ(first["frames"][0]["absolute_pc"].GetUint64(), 0x1000u);
    EXPECT_STREQ(first["frames"][0]["image_name"].GetString(), "Game");

    // A copy carries every thread with its frames.
    const CrashReportRecord copy = record;
    // Comparing the whole text also covers the report id, which the copy must share with its
    // source.
    EXPECT_EQ(copy.ToJson(), record.ToJson());
}
