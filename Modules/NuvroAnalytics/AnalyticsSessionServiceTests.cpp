/*
 * Drives the session service through the real global callback lists, with a settable clock, test
 * preferences and predictable UUIDs in place of the host's own. The fixture builds a service for
 * each of its tests, and static recorders collect what native listeners and scripts are told, so a
 * test fires an engine event and then compares the service, the stored text and the recordings.
 * The later tests call the static id helpers directly or manage the instance themselves. As the
 * instance and the callback lists are process-wide, each test must leave none of its own behind.
 */
#include "Modules/NuvroAnalytics/AnalyticsSessionService.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "Modules/NuvroAnalytics/TestAnalyticsSessionPreferences.h"
#include "Modules/NuvroAnalytics/TestAnalyticsTimeSource.h"
#include "Platform/TestSupport/TestEnvironment.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Utilities/CityHash.h"

using NuvroEngine::Analytics::TestAnalyticsTimeSource;

namespace
{
// One call of analyticsSessionChanged, with the fields in argument order because RecordBroadcast
// fills them by position.
struct Broadcast
{
    int32_t state;
    uint64_t sessionId;
    uint64_t elapsed;
    uint64_t count;
    int32_t reason;
};

// What a script is told: unlike a native listener it gets no count or reason, but it learns
// whether the session is a new one.
struct ScriptNotice
{
    int32_t state;
    uint64_t sessionId;
    uint64_t elapsed;
    bool changed;
};

// The host hooks are plain function pointers and cannot capture the fixture, so the recordings are
// static and SetUp has to reset them.
std::vector<Broadcast> s_Broadcasts;
std::vector<ScriptNotice> s_Notices;
uint8_t s_NextUuidByte = 1;
std::string s_DataPath;

void RecordBroadcast(int32_t state, uint64_t sessionId, uint64_t elapsed, uint64_t count, int32_t reason)
{
    s_Broadcasts.push_back({state, sessionId, elapsed, count, reason});
}

void RecordNotice(int32_t state, uint64_t sessionId, uint64_t elapsed, bool changed)
{
    s_Notices.push_back({state, sessionId, elapsed, changed});
}

// Every UUID differs from the one before: all 16 bytes take the next value.
void CountingUuid(uint8_t bytes[16])
{
    // The increment comes after the use, so the first UUID after SetUp consists of bytes of value
    // 1, the second of bytes of value 2.
    std::memset(bytes, s_NextUuidByte++, 16);
}

core::string TestDataPath()
{
    return s_DataPath.c_str();
}

core::string TestProjectId()
{
    return "project-1";
}

// Rebuilds the UUID that CountingUuid makes for this value, so a test can predict the session id.
uint64_t SessionIdOfUuidByte(uint8_t value)
{
    uint8_t bytes[16];
    std::memset(bytes, value, 16);
    return AnalyticsSessionService::NewSessionId(bytes);
}

class AnalyticsSessionServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Broadcasts.clear();
        s_Notices.clear();
        s_NextUuidByte = 1;
        s_DataPath = TestEnvironment::MakeTempFolder("session");
        GetGlobalCallbacks().analyticsSessionChanged.Register(&RecordBroadcast);
        m_Host.preferences = &m_Preferences;
        m_Host.preferencesDeleteAll = &m_DeleteAll;
        m_Host.notifyScripts = &RecordNotice;
        m_Host.clock = &m_Clock;
        m_Host.newUuid = &CountingUuid;
        m_Host.persistentDataPath = &TestDataPath;
        m_Host.cloudProjectId = &TestProjectId;
        // Comes last because the service copies the host when it is constructed; a hook set
        // afterwards would not reach it.
        CreateAnalyticsSessionService(m_Host);
    }

    void TearDown() override
    {
        // The service holds pointers to the fixture's preferences, deletion list and clock, so it
        // has to go before those members do.
        DestroyAnalyticsSessionService();
        // The list outlives the fixture, so the recorder would otherwise stay registered into the
        // next test.
        GetGlobalCallbacks().analyticsSessionChanged.Unregister(&RecordBroadcast);
    }

    // Valid only while an instance exists. Tests that recreate the service must call this again
    // and not keep the reference.
    AnalyticsSessionService& Service() { return *GetAnalyticsSessionService(); }

    // Half a millisecond past the mark, so that the clock's milliseconds truncate to it.
    void SetClockMs(uint64_t ms) { m_Clock.elapsed = (static_cast<double>(ms) + 0.5) / 1000.0; }

    // The service looks only at the load kind, so the scene data can stay empty.
    void LoadScene(int kind) { GetGlobalCallbacks().didLoadSceneObjects.Invoke(1, nullptr, 0, kind); }

    void WriteLegacyValues(const char* folder, const char* text)
    {
        // The project folder has to match TestProjectId, or the service would look elsewhere.
        const std::string directory = s_DataPath + "/Nuvro/project-1/" + folder;
        std::filesystem::create_directories(directory);
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the service reads it.
        std::ofstream(directory + "/values", std::ios::binary) << text;
    }

    TestAnalyticsSessionPreferences m_Preferences;
    CallbackList<int32_t> m_DeleteAll;
    TestAnalyticsTimeSource m_Clock;
    AnalyticsSessionHost m_Host;
};

TEST_F(AnalyticsSessionServiceTest, TheFirstSessionHasNoPreviousIdAndCountOneAndIsWritten)
{
    LoadScene(2);

    EXPECT_EQ(Service().GetState(), kAnalyticsSessionStarted);
    // With nothing stored, the previous id reads as its default of 0, and the count is the initial
    // 0 plus one.
    EXPECT_EQ(Service().GetPreviousSessionId(), 0);
    EXPECT_EQ(Service().GetSessionCount(), 1u);
    EXPECT_EQ(Service().GetSessionId(), SessionIdOfUuidByte(1));
    EXPECT_EQ(m_Preferences.values["nuvro.player_session_count"], "1");
    EXPECT_EQ(m_Preferences.values["nuvro.player_sessionid"], std::to_string(SessionIdOfUuidByte(1)).c_str());
    // The id and the count are written together and synchronised once.
    EXPECT_EQ(m_Preferences.syncCount, 1);
    ASSERT_EQ(s_Broadcasts.size(), 1u);
    EXPECT_EQ(s_Broadcasts[0].state, kAnalyticsSessionStarted);
    EXPECT_EQ(s_Broadcasts[0].count, 1u);
    EXPECT_EQ(s_Broadcasts[0].reason, kAnalyticsSessionReasonSceneLoaded);
    ASSERT_EQ(s_Notices.size(), 1u);
    EXPECT_TRUE(s_Notices[0].changed);
}

TEST_F(AnalyticsSessionServiceTest, OnlySceneLoadKindsTwoAndFourStartASession)
{
    const struct
    {
        int kind;
        AnalyticsSessionState state;
    } cases[] = {
        {0, kAnalyticsSessionStopped}, {1, kAnalyticsSessionStopped}, {3, kAnalyticsSessionStopped},
        {5, kAnalyticsSessionStopped}, {6, kAnalyticsSessionStopped}, {2, kAnalyticsSessionStarted},
        {4, kAnalyticsSessionStarted},
    };
    for (const auto& row : cases)
    {
        // Each kind needs a stopped service: after kind 2 has started a session, kind 4 would be
        // dropped as a repeat and the row would prove nothing.
        DestroyAnalyticsSessionService();
        CreateAnalyticsSessionService(m_Host);
        LoadScene(row.kind);
        EXPECT_EQ(Service().GetState(), row.state) << "kind " << row.kind;
    }
}

TEST_F(AnalyticsSessionServiceTest, ThePreviousIdAndTheCountComeFromThePreferences)
{
    // Setting these after the service exists still works, because the constructor reads no
    // preferences; they are first read when a session starts.
    m_Preferences.values["nuvro.player_sessionid"] = "12345";
    m_Preferences.values["nuvro.player_session_count"] = "41";
    LoadScene(4);

    EXPECT_EQ(Service().GetPreviousSessionId(), 12345);
    EXPECT_EQ(Service().GetSessionCount(), 42u);
    EXPECT_EQ(m_Preferences.values["nuvro.player_session_count"], "42");
}

TEST_F(AnalyticsSessionServiceTest, AResumeStartsANewSessionOnlyAfterMoreThanThirtyMinutes)
{
    const struct
    {
        uint64_t pausedMs;
        bool newSession;
    } cases[] = {{1800000, false}, {1800001, true}};
    for (const auto& row : cases)
    {
        DestroyAnalyticsSessionService();
        CreateAnalyticsSessionService(m_Host);
        // Leaves exactly three notices for each row: start, pause and resume.
        s_Notices.clear();
        SetClockMs(100000);
        LoadScene(2);
        const uint64_t firstId = Service().GetSessionId();
        // The stored count carries over from the previous row, so the checks below compare with
        // this value and not with a fixed number.
        const uint64_t firstCount = Service().GetSessionCount();
        SetClockMs(102000);
        GetGlobalCallbacks().playerPauseChanged.Invoke(true);
        // The session started at 100000 and paused at 102000.
        EXPECT_EQ(Service().GetSessionElapsedMs(), 2000u);
        SetClockMs(102000 + row.pausedMs);
        GetGlobalCallbacks().playerPauseChanged.Invoke(false);

        EXPECT_EQ(Service().GetState(), kAnalyticsSessionResumed);
        EXPECT_EQ(Service().GetSessionId() != firstId, row.newSession) << row.pausedMs;
        EXPECT_EQ(Service().GetSessionCount(), firstCount + (row.newSession ? 1 : 0)) << row.pausedMs;
        // The clock has not moved since the resume, so the result is the stored time alone: the
        // first 2000 ms, or 0 for a new session.
        EXPECT_EQ(Service().GetSessionElapsedMs(), row.newSession ? 0u : 2000u) << row.pausedMs;
        ASSERT_EQ(s_Notices.size(), 3u);
        EXPECT_EQ(s_Notices[2].changed, row.newSession) << row.pausedMs;
        EXPECT_EQ(s_Notices[1].state, kAnalyticsSessionPaused);
    }
}

TEST_F(AnalyticsSessionServiceTest, ElapsedTimeRunsOnlyWhileStartedOrResumed)
{
    LoadScene(2);
    m_Clock.Advance(3.0);
    EXPECT_EQ(Service().GetSessionElapsedMs(), 3000u);
    GetGlobalCallbacks().playerPauseChanged.Invoke(true);
    m_Clock.Advance(60.0);
    EXPECT_EQ(Service().GetSessionElapsedMs(), 3000u);
    GetGlobalCallbacks().playerPauseChanged.Invoke(false);
    m_Clock.Advance(1.5);
    GetGlobalCallbacks().playerQuit.Invoke();

    EXPECT_EQ(Service().GetState(), kAnalyticsSessionStopped);
    ASSERT_FALSE(s_Broadcasts.empty());
    // 3000 ms before the pause plus 1500 ms after the resume; the 60 seconds between them are not
    // in the sum.
    EXPECT_EQ(s_Broadcasts.back().elapsed, 4500u);
    EXPECT_EQ(s_Broadcasts.back().reason, kAnalyticsSessionReasonQuit);
}

TEST_F(AnalyticsSessionServiceTest, AQuitWhileStoppedIsBroadcastAgainWithoutScripts)
{
    LoadScene(2);
    GetGlobalCallbacks().exitPlayMode.Invoke();
    // Counted after the session has stopped, so any difference below comes from the quit alone.
    const size_t broadcasts = s_Broadcasts.size();
    const size_t notices = s_Notices.size();
    EXPECT_EQ(s_Broadcasts.back().reason, kAnalyticsSessionReasonExitPlayMode);

    GetGlobalCallbacks().playerQuit.Invoke();
    ASSERT_EQ(s_Broadcasts.size(), broadcasts + 1);
    EXPECT_EQ(s_Broadcasts.back().state, kAnalyticsSessionStopped);
    EXPECT_EQ(s_Broadcasts.back().sessionId, Service().GetSessionId());
    EXPECT_EQ(s_Broadcasts.back().reason, kAnalyticsSessionReasonQuit);
    // The repeated quit returns before the script notification, so only native listeners hear it.
    EXPECT_EQ(s_Notices.size(), notices);

    // Other repeated or refused requests are silent.
    GetGlobalCallbacks().releaseRuntimeData.Invoke();
    GetGlobalCallbacks().playerPauseChanged.Invoke(true);
    GetGlobalCallbacks().playerPauseChanged.Invoke(false);
    // The release asks for the state already held with a reason other than quit, and the pause and
    // resume are refused because only a start leaves the stopped state.
    EXPECT_EQ(s_Broadcasts.size(), broadcasts + 1);
    EXPECT_EQ(Service().GetState(), kAnalyticsSessionStopped);
}

TEST_F(AnalyticsSessionServiceTest, APauseWhileStoppedIsIgnored)
{
    GetGlobalCallbacks().playerPauseChanged.Invoke(true);
    EXPECT_TRUE(s_Broadcasts.empty());
    EXPECT_TRUE(s_Notices.empty());
    // The id is still 0 because no UUID was drawn for the ignored pause.
    EXPECT_EQ(Service().GetSessionId(), 0u);
}

TEST_F(AnalyticsSessionServiceTest, DeletingEveryPreferenceKeepsTheThreeSessionKeys)
{
    LoadScene(2);
    // Asking for the user id stores it, so all three kept keys exist before the deletion.
    const core::string userId = Service().GetCloudUserId();
    // Taken before "other" is added, so the comparison at the end also shows that an unrelated key
    // is not restored.
    const std::map<core::string, core::string> before = m_Preferences.values;
    m_Preferences.values["other"] = "gone";

    m_DeleteAll.Invoke(0);
    // Plays the part of the deletion itself, between the two phases that the service hears.
    m_Preferences.values.clear();
    m_DeleteAll.Invoke(1);

    EXPECT_EQ(m_Preferences.values, before);
    EXPECT_EQ(m_Preferences.values["nuvro.cloud_userid"], userId);
}

TEST_F(AnalyticsSessionServiceTest, DeletingEmptyPreferencesWritesNothingBack)
{
    m_DeleteAll.Invoke(0);
    m_DeleteAll.Invoke(1);
    // Phase 0 kept an empty id and two zeros, none of which is written back.
    EXPECT_TRUE(m_Preferences.values.empty());
}

TEST_F(AnalyticsSessionServiceTest, AStoredCloudUserIdIsUsedUnlessItIsAllZeros)
{
    m_Preferences.values["nuvro.cloud_userid"] = "0123456789abcdef0123456789abcdef";
    EXPECT_EQ(Service().GetCloudUserId(), "0123456789abcdef0123456789abcdef");

    // The first lookup cached its id in the service, so only a new instance reads the preferences
    // again.
    DestroyAnalyticsSessionService();
    CreateAnalyticsSessionService(m_Host);
    m_Preferences.values["nuvro.cloud_userid"] = "00000000000000000000000000000000";
    WriteLegacyValues("Analytics", "{\"userid\":\"legacy-id\",\"other\":1}");
    EXPECT_EQ(Service().GetCloudUserId(), "legacy-id");
    // The legacy id has replaced the zeros under the key as well as being returned.
    EXPECT_EQ(m_Preferences.values["nuvro.cloud_userid"], "legacy-id");
}

TEST_F(AnalyticsSessionServiceTest, WithoutAnyStoredIdANewOneIsMadeStoredAndSynchronised)
{
    const core::string id = Service().GetCloudUserId();
    // The first counting UUID is sixteen bytes of value 1. Each word is 0x01010101 in either byte
    // order, so this text does not depend on the machine.
    EXPECT_EQ(id, "01010101010101010101010101010101");
    EXPECT_EQ(m_Preferences.values["nuvro.cloud_userid"], id);
    // No session was started, so the single synchronisation belongs to the new id.
    EXPECT_EQ(m_Preferences.syncCount, 1);
    // Cached: the next call asks for nothing.
    m_Preferences.values.clear();
    EXPECT_EQ(Service().GetCloudUserId(), id);
}

TEST_F(AnalyticsSessionServiceTest, TheOlderCloudFolderIsReadWhenTheFirstHasNoValues)
{
    // Only the second folder gets a file, so the id has to come from the fallback path.
    WriteLegacyValues("Cloud/Analytics", "{\"userid\":\"abc\"}");
    EXPECT_EQ(Service().GetCloudUserId(), "abc");
}

TEST(AnalyticsSessionIds, LegacyUserIdsAreTheTextOfTheQuotedUseridMember)
{
    // Of two members the first wins. A missing closing quote, or a space after the colon, gives no
    // id, and an empty value looks the same as none.
    const struct
    {
        const char* text;
        const char* id;
    } cases[] = {
        {"{\"userid\":\"abc\"}", "abc"},
        {"{\"a\":1,\"userid\":\"x\",\"userid\":\"y\"}", "x"},
        {"{\"userid\":\"abc}", ""},
        {"{\"userid\": \"abc\"}", ""},
        {"{\"userid\":\"\"}", ""},
        {"", ""},
    };
    for (const auto& row : cases)
        EXPECT_EQ(AnalyticsSessionService::FindLegacyUserId(row.text), row.id) << row.text;
}

TEST(AnalyticsSessionIds, SessionIdsAreTheHashOfTheUuidWithTheTopBitClear)
{
    for (uint8_t value : {0, 1, 7, 200, 255})
    {
        uint8_t bytes[16];
        std::memset(bytes, value, 16);
        // Breaks up the otherwise uniform bytes, so the hash is also checked on input that is not
        // one repeated value.
        bytes[3] = 0x5a;
        const uint64_t id = AnalyticsSessionService::NewSessionId(bytes);
        EXPECT_EQ(id, CityHash64(bytes, 16) & 0x7fffffffffffffffull);
        EXPECT_LT(static_cast<int64_t>(id), INT64_MAX);
        // Read as signed, an id with the top bit set would be negative here.
        EXPECT_GE(static_cast<int64_t>(id), 0);
    }
}

TEST(AnalyticsSessionIds, CloudUserIdsWriteTheFourWordsMostSignificantDigitFirst)
{
    uint8_t bytes[16];
    // Gives 00, 11, 22 up to ff. The first word holds the bytes 00 11 22 33 and reads as
    // 0x33221100, hence the reversed pairs in the expected text.
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<uint8_t>(i * 0x11);
    // The words are read in the machine's order: little-endian here.
    EXPECT_EQ(AnalyticsSessionService::MakeCloudUserId(bytes), "3322110077665544bbaa9988ffeeddcc");
}

TEST(AnalyticsSessionLifetime, TheInstanceIsCreatedOnceAndUnregistersWhenDestroyed)
{
    TestAnalyticsSessionPreferences preferences;
    TestAnalyticsTimeSource clock;
    // The deletion list and the script hook stay null, so this also runs creation, destruction and
    // registration without them.
    AnalyticsSessionHost host;
    host.preferences = &preferences;
    host.clock = &clock;
    host.newUuid = &CountingUuid;
    CreateAnalyticsSessionService(host);
    AnalyticsSessionService* first = GetAnalyticsSessionService();
    // A second instance would register its callbacks again and leave the first one unreachable, so
    // the pointer must not change.
    CreateAnalyticsSessionService(host);
    EXPECT_EQ(GetAnalyticsSessionService(), first);

    DestroyAnalyticsSessionService();
    EXPECT_EQ(GetAnalyticsSessionService(), nullptr);
    // Destroying when there is no instance must have no effect.
    DestroyAnalyticsSessionService();
    // Nothing is left registered to reach the destroyed instance.
    GetGlobalCallbacks().didLoadSceneObjects.Invoke(1, nullptr, 0, 2);
    GetGlobalCallbacks().playerQuit.Invoke();
    // A service still registered would have answered the scene load by writing its id and count
    // here.
    EXPECT_TRUE(preferences.values.empty());
}
} // namespace
