// The achievement side of the Game Center bridge against the framework's stand-in:
// the progress cache decides what is reported, answers reach the scripts through the
// completion queue, a failed report leaves the cache as it was and a reset empties it.

#include "PlatformDependent/iPhonePlayer/GameCenterAchievements.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Modules/GameCenter/GameCenterCallbackQueue.h"
#include "Platform/GameKit/GameKit.h"
#include "Modules/GameCenter/GameCenterRecords.h"
#include "Platform/GameKit/GameKitAchievements.h"
#include "Platform/GameKit/GameKitFeed.h"
#include "PlatformDependent/iPhonePlayer/GameCenterBridge.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// The script calls made so far, as text. The invoker is a plain function with no fixture to write
// to, so the log is a function-local static shared by all tests and has to be cleared between
// them.
std::vector<std::string>& Delivered()
{
    static std::vector<std::string> calls;
    return calls;
}

// The achievement lists that came with those calls, one entry per call that carried a list, an
// empty list included. RunFrames does not clear it.
std::vector<std::vector<GameCenterAchievementRecord>>& DeliveredRecords()
{
    static std::vector<std::vector<GameCenterAchievementRecord>> records;
    return records;
}

// "Method(callback 7, 1)": the callback shown by the number it holds.
void RecordCall(const GameCenterCompletion& call)
{
    // Builds the text from the callback first, then the arguments, then a description or photo if
    // the call carries one. The closing parenthesis is added last, so record fields show up inside
    // the parentheses.
    std::string text = call.method + "(";
    std::vector<std::string> parts;
    // A call that passes a null callback shows "null", while a call that passes none shows
    // nothing. The cast holds because the callbacks in these tests are null or come from Callback,
    // which stores an int.
    if (call.passesCallback)
        parts.push_back(call.callback ? "callback " + std::to_string(*static_cast<int*>(call.callback.get())) : "null");
    parts.insert(parts.end(), call.arguments.begin(), call.arguments.end());
    for (size_t i = 0; i < parts.size(); ++i)
        text += (i > 0 ? ", " : "") + parts[i];
    // The pointer form of any_cast gives null when records holds another type or nothing, so a
    // call without a description simply skips this. Absent texts print as "null".
    if (const auto* description = std::any_cast<GameCenterAchievementDescriptionRecord>(&call.records))
        text += " " + description->identifier.value_or("null") + " " + description->title.value_or("null") + " " +
                description->achievedDescription.value_or("null") + " " + description->unachievedDescription.value_or("null") + " " +
                std::to_string(description->hidden) + " " + std::to_string(description->points);
    // The casts cut the fraction off, so a 64.5 by 32.0 image shows as 64x32.
    if (const auto* image = std::any_cast<GameCenterPhotoRecord>(&call.records))
        text += " " + std::to_string(int(image->width)) + "x" + std::to_string(int(image->height));
    Delivered().push_back(text + ")");
    // Lists are kept whole rather than written into the text, so tests can check single fields.
    if (const auto* records = std::any_cast<std::vector<GameCenterAchievementRecord>>(&call.records))
        DeliveredRecords().push_back(*records);
}

// The number identifies the request: RecordCall prints it back, which shows that an answer carries
// the callback of its own request.
GameCenterBridge::ScriptCallback Callback(int number)
{
    return std::make_shared<int>(number);
}

// date is in seconds since 1970; the default 0.0 is the epoch itself.
GKAchievement Achievement(const char* identifier, double percent, double date = 0.0)
{
    GKAchievement achievement(identifier);
    achievement.setPercentComplete(percent);
    achievement.setLastReportedDate(date);
    return achievement;
}

// Gives each test an empty cache, queue, delivery log and framework feed. Tests make a request,
// complete it through GameKitFeed in the role of the framework, then run the queue and compare
// what RecordCall wrote down.
class GameCenterAchievementsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GameKitFeed::Reset();
        GameCenterBridge::ResetAchievementsForTests();
        GetGameCenterCallbackQueue().Clear();
        Delivered().clear();
        DeliveredRecords().clear();
        // Installed after everything is cleared, so answers left over from elsewhere cannot be
        // recorded in this test.
        GetGameCenterCallbackQueue().SetInvoker(&RecordCall);
    }
    void TearDown() override
    {
        // Removed first, so that nothing can reach RecordCall during the rest of the cleanup.
        GetGameCenterCallbackQueue().SetInvoker(nullptr);
        GetGameCenterCallbackQueue().Clear();
        GameCenterBridge::ResetAchievementsForTests();
        GameKitFeed::Reset();
    }

    // Runs the queued answers, one per frame, within a frame budget.
    std::vector<std::string> RunFrames()
    {
        // The limit keeps a queue that never drains from hanging the test; the check below reports
        // the leftover answers instead.
        for (int frame = 0; frame < 20 && GetGameCenterCallbackQueue().GetCount() > 0; ++frame)
            GetGameCenterCallbackQueue().ExecuteNext();
        EXPECT_EQ(0u, GetGameCenterCallbackQueue().GetCount()) << "frame budget ran out";
        // Hands the calls over and leaves the log empty, so each RunFrames result holds just the
        // calls since the previous one.
        return std::exchange(Delivered(), {});
    }

    // Loads the given achievements into the cache.
    void LoadIntoCache(const std::vector<GKAchievement>& achievements)
    {
        LogCapture quiet;
        GameCenterBridge::LoadAchievements(Callback(1));
        // A fatal assertion returns from the enclosing function, which is why this helper has to
        // return void.
        ASSERT_TRUE(GameKitFeed::CompleteAchievementLoad(&achievements, nullptr));
        RunFrames();
        // The load's own answer and records are thrown away here, so the test that follows sees
        // just what it causes itself.
        DeliveredRecords().clear();
    }
};

TEST_F(GameCenterAchievementsTest, LoadedAchievementsArriveAsRecordsThroughTheQueueWithOneLogLineEach)
{
    LogCapture log;
    GameCenterBridge::LoadAchievements(Callback(3));
    // 86400.9 is one day and a fraction: the record and the log line must both drop the .9 and not
    // round up to 86401.
    GKAchievement hidden = Achievement("hidden.one", 100.0, 86400.9);
    hidden.setHidden(true);
    const std::vector<GKAchievement> loaded = {Achievement("first.win", 40.0, 0.0), hidden};
    ASSERT_TRUE(GameKitFeed::CompleteAchievementLoad(&loaded, nullptr));
    EXPECT_TRUE(Delivered().empty()) << "the framework's thread only queues the answer";

    // Two achievements still make a single script call; they travel together in its records.
    EXPECT_EQ(std::vector<std::string>{"AchievementCallbackWrapper(callback 3)"}, RunFrames());
    ASSERT_EQ(1u, DeliveredRecords().size());
    const std::vector<GameCenterAchievementRecord>& records = DeliveredRecords()[0];
    ASSERT_EQ(2u, records.size());
    EXPECT_EQ("first.win", records[0].identifier);
    EXPECT_EQ(40.0, records[0].percentCompleted);
    EXPECT_EQ(0, records[0].completed);
    EXPECT_EQ(0, records[0].hidden);
    EXPECT_EQ("hidden.one", records[1].identifier);
    EXPECT_EQ(1, records[1].completed);
    EXPECT_EQ(1, records[1].hidden);
    EXPECT_EQ(86400, records[1].lastReportedDate);
    // The number is the index in the loaded list and the digit after the name is the completed
    // flag. Date 0.0 prints as the epoch, 86400.9 as midnight one day later.
    EXPECT_NE(std::string::npos, log.ConsoleText().find("Nr 0: first.win - 0 - 1970-01-01 00:00:00 +0000\n"));
    EXPECT_NE(std::string::npos, log.ConsoleText().find("Nr 1: hidden.one - 1 - 1970-01-02 00:00:00 +0000\n"));
}

TEST_F(GameCenterAchievementsTest, AFailedOrEmptyLoadGivesAnEmptyListAndOnlyASuccessReplacesTheCache)
{
    // Puts 40 in the cache first, so the failed load below has something it could wrongly wipe.
    LoadIntoCache({Achievement("first.win", 40.0)});
    {
        LogCapture log;
        GameCenterBridge::LoadAchievements(Callback(4));
        // The null list goes with an error, so no records are built and the cache is not touched.
        ASSERT_TRUE(GameKitFeed::CompleteAchievementLoad(nullptr, "The network is down"));
        EXPECT_EQ(std::vector<std::string>{"AchievementCallbackWrapper(callback 4)"}, RunFrames());
        EXPECT_NE(std::string::npos, log.ConsoleText().find("Failed to load achievements The network is down\n"));
    }
    // LoadIntoCache cleared its own records, so the one entry here belongs to the failed load: the
    // script gets an empty list rather than no answer.
    ASSERT_EQ(1u, DeliveredRecords().size());
    EXPECT_TRUE(DeliveredRecords()[0].empty());
    // The cache still knows the achievement at 40: reporting 40 needs no report.
    GameCenterBridge::ReportProgress("first.win", 40.0, Callback(5));
    // 40 is not higher than the cached 40. Had the failed load emptied the cache, a report would
    // be pending here; had it dropped the cache, a load would be, and no answer would have come
    // yet.
    EXPECT_EQ(0u, GameKitFeed::PendingAchievementReports());
    EXPECT_EQ(std::vector<std::string>{"ProgressCallbackWrapper(callback 5, 0)"}, RunFrames());

    // Zero achievements make an empty cache: an unknown achievement is reported without
    // another load.
    LoadIntoCache({});
    // An empty cache is still a cache, so this goes straight to a report, with no load pending.
    GameCenterBridge::ReportProgress("first.win", 10.0, Callback(6));
    EXPECT_EQ(0u, GameKitFeed::PendingAchievementLoads());
    EXPECT_EQ(1u, GameKitFeed::PendingAchievementReports());
}

// Each row caches one progress value, or none, and reports another. The row then checks whether a
// report went out, what it held, and that repeating it sends nothing more.
TEST_F(GameCenterAchievementsTest, TheCacheDecidesWhatIsReported)
{
    struct Case
    {
        const char* name;
        double cached; // negative: not in the cache
        double reported;
        bool reachesGameCenter;
    };
    // The complete row uses 100.5 because it is higher than the cached 100: the test for
    // completeness has to stop it, not the comparison of the two values.
    const Case cases[] = {
        {"same progress", 40.0, 40.0, false},
        {"lower progress", 40.0, 20.0, false},
        {"higher progress", 40.0, 60.0, true},
        {"already complete", 100.0, 100.5, false},
        {"unknown achievement", -1.0, 5.0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Rows share one test, so without this the cache and banner flag of the previous row would
        // carry over.
        GameCenterBridge::ResetAchievementsForTests();
        std::vector<GKAchievement> known;
        if (c.cached >= 0.0)
            known.push_back(Achievement("first.win", c.cached));
        LoadIntoCache(known);
        // Has to come after the reset above, which switches the banner off again.
        GameCenterBridge::SetShowDefaultAchievementBanner(true);

        GameCenterBridge::ReportProgress("first.win", c.reported, Callback(7));
        ASSERT_EQ(c.reachesGameCenter ? 1u : 0u, GameKitFeed::PendingAchievementReports());
        if (c.reachesGameCenter)
        {
            std::vector<GKAchievement> sent;
            // A null error means the framework accepted the report; sent receives the achievements
            // that were in it.
            ASSERT_TRUE(GameKitFeed::CompleteAchievementReport(nullptr, &sent));
            ASSERT_EQ(1u, sent.size());
            EXPECT_EQ("first.win", sent[0].identifier());
            EXPECT_EQ(c.reported, sent[0].percentComplete());
            EXPECT_TRUE(sent[0].showsCompletionBanner());
        }
        // 1 stands for an accepted report, 0 for one the cache held back; either way the script
        // hears back once.
        EXPECT_EQ(std::vector<std::string>{c.reachesGameCenter ? "ProgressCallbackWrapper(callback 7, 1)" : "ProgressCallbackWrapper(callback 7, 0)"},
                  RunFrames());
        // Once accepted, the same progress again has nothing to report.
        GameCenterBridge::ReportProgress("first.win", c.reported, Callback(8));
        // Holds in all rows: an accepted 60 is now cached and 60 is not higher than 60, while a
        // refused 20 is still below the cached 40.
        EXPECT_EQ(0u, GameKitFeed::PendingAchievementReports());
        RunFrames();
    }
}

TEST_F(GameCenterAchievementsTest, AFailedReportLeavesTheCachedProgressSoTheSameReportIsSentAgain)
{
    LoadIntoCache({Achievement("first.win", 40.0)});
    GameCenterBridge::ReportProgress("first.win", 60.0, Callback(1));
    // The error keeps 60 out of the cache, which stays at 40.
    ASSERT_TRUE(GameKitFeed::CompleteAchievementReport("Not connected", nullptr));
    EXPECT_EQ(std::vector<std::string>{"ProgressCallbackWrapper(callback 1, 0)"}, RunFrames());

    // 60 is still higher than 40, so the same progress goes out a second time. Caching it before
    // the answer came would have blocked this retry.
    GameCenterBridge::ReportProgress("first.win", 60.0, Callback(2));
    std::vector<GKAchievement> sent;
    ASSERT_TRUE(GameKitFeed::CompleteAchievementReport(nullptr, &sent));
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(60.0, sent[0].percentComplete());
    EXPECT_FALSE(sent[0].showsCompletionBanner()) << "the banner is off by default";
    EXPECT_EQ(std::vector<std::string>{"ProgressCallbackWrapper(callback 2, 1)"}, RunFrames());

    // A new achievement whose report fails is not remembered either.
    GameCenterBridge::ReportProgress("second.win", 10.0, nullptr);
    ASSERT_TRUE(GameKitFeed::CompleteAchievementReport("Not connected", nullptr));
    // The failure added no entry, so the identifier is unknown once more and is reported again.
    GameCenterBridge::ReportProgress("second.win", 10.0, nullptr);
    EXPECT_EQ(1u, GameKitFeed::PendingAchievementReports());
    // One answer for two requests: the second report is still waiting for the framework. The null
    // callback is passed on as null.
    EXPECT_EQ((std::vector<std::string>{"ProgressCallbackWrapper(null, 0)"}), RunFrames());
}

TEST_F(GameCenterAchievementsTest, WithoutACacheAReportLoadsFirstAndAFailedLoadAnswersZero)
{
    // The fixture left no cache, so the call starts a load and holds the report back until that
    // finishes.
    GameCenterBridge::ReportProgress(nullptr, 10.0, Callback(1));
    EXPECT_EQ(1u, GameKitFeed::PendingAchievementLoads());
    EXPECT_EQ(0u, GameKitFeed::PendingAchievementReports());
    // A failed load ends the request with 0 and leaves the cache absent, which is why the next
    // call has to load again.
    ASSERT_TRUE(GameKitFeed::CompleteAchievementLoad(nullptr, "Not connected"));
    EXPECT_EQ(std::vector<std::string>{"ProgressCallbackWrapper(callback 1, 0)"}, RunFrames());

    GameCenterBridge::ReportProgress(nullptr, 10.0, Callback(2));
    // The null identifier was turned into an empty one, which matches this entry; 10 is higher
    // than its 5, so a report follows.
    const std::vector<GKAchievement> loaded = {Achievement("", 5.0)};
    // Completing the load runs the waiting report inside its completion, so the report is already
    // pending on the next lines.
    ASSERT_TRUE(GameKitFeed::CompleteAchievementLoad(&loaded, nullptr));
    std::vector<GKAchievement> sent;
    ASSERT_TRUE(GameKitFeed::CompleteAchievementReport(nullptr, &sent));
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ("", sent[0].identifier()) << "a null identifier reports the empty one";
    EXPECT_EQ(std::vector<std::string>{"ProgressCallbackWrapper(callback 2, 1)"}, RunFrames());
}

TEST_F(GameCenterAchievementsTest, ASuccessfulResetEmptiesTheCacheAndAFailedOneKeepsIt)
{
    // Cached at 100, so as long as this entry survives no progress can be reported for it.
    LoadIntoCache({Achievement("first.win", 100.0)});
    GameCenterBridge::ResetAllAchievements();
    ASSERT_TRUE(GameKitFeed::CompleteAchievementReset("Not connected"));
    EXPECT_EQ(std::vector<std::string>{"TriggerResetAchievementCallback(0)"}, RunFrames());
    // 10 would go out, or start a load, if the failed reset had dropped the cache.
    GameCenterBridge::ReportProgress("first.win", 10.0, Callback(1));
    EXPECT_EQ(0u, GameKitFeed::PendingAchievementReports()) << "still complete in the cache";
    RunFrames();

    GameCenterBridge::ResetAllAchievements();
    ASSERT_TRUE(GameKitFeed::CompleteAchievementReset(nullptr));
    EXPECT_EQ(std::vector<std::string>{"TriggerResetAchievementCallback(1)"}, RunFrames());
    // The next report asks the framework for the state after the reset.
    GameCenterBridge::ReportProgress("first.win", 10.0, Callback(2));
    // An absent cache shows up as a load. A reset that left an empty map instead would have
    // produced a report right away.
    ASSERT_EQ(1u, GameKitFeed::PendingAchievementLoads());
    // The framework now says 0, and 10 is higher than 0, so the report that the old 100 blocked
    // goes through.
    const std::vector<GKAchievement> afterReset = {Achievement("first.win", 0.0)};
    ASSERT_TRUE(GameKitFeed::CompleteAchievementLoad(&afterReset, nullptr));
    ASSERT_TRUE(GameKitFeed::CompleteAchievementReport(nullptr, nullptr));
    EXPECT_EQ(std::vector<std::string>{"ProgressCallbackWrapper(callback 2, 1)"}, RunFrames());
}
} // namespace

// Leaves unachievedDescription unset, so it shows as "null" in the recorded text.
GKAchievementDescription Description(const char* identifier, const char* title, bool hidden, int64_t points)
{
    GKAchievementDescription description;
    description.identifier = identifier;
    description.title = title;
    description.achievedDescription = std::string("Won ") + identifier;
    description.isHidden = hidden;
    description.maximumPoints = points;
    return description;
}

// Descriptions come as the clear with their count and one set call each, then an image
// call per image that came back, in the order they arrive; the trigger follows the last
// image, failed ones included. Texts the framework left out stay null.
TEST_F(GameCenterAchievementsTest, DescriptionsArriveWithTheirImagesAndOneTriggerAfterTheLastImage)
{
    GameCenterBridge::LoadAchievementDescriptions(Callback(4));
    // The three cover an ordinary description, a hidden one whose points do not fit in 32 bits (1
    // << 40 is clamped to 2147483647), and one with no texts.
    const std::vector<GKAchievementDescription> descriptions = {Description("first.win", "First win", false, 10),
                                                                Description("secret", "Secret", true, int64_t(1) << 40), GKAchievementDescription()};
    ASSERT_TRUE(GameKitFeed::CompleteDescriptionLoad(&descriptions, nullptr));
    ASSERT_EQ(3u, GameKitFeed::PendingDescriptionImages());
    const GKPhoto image{64.5, 32.0, {}};
    // The index counts the images still pending, not the descriptions. 2 is the third description;
    // 0 then fails the first; with both gone, the next 0 is the second, which is why its call
    // below says 1.
    ASSERT_TRUE(GameKitFeed::CompleteDescriptionImage(2, &image, nullptr));
    ASSERT_TRUE(GameKitFeed::CompleteDescriptionImage(0, nullptr, "no image"));
    // Five calls so far: the clear, three descriptions and one image. The failed image added none,
    // and the count of images back is 2 of 3.
    EXPECT_EQ(5u, GetGameCenterCallbackQueue().GetCount()) << "no trigger before the last image";
    ASSERT_TRUE(GameKitFeed::CompleteDescriptionImage(0, &image, nullptr));
    EXPECT_TRUE(Delivered().empty()) << "nothing reaches the scripts on the framework's threads";
    while (GetGameCenterCallbackQueue().GetCount() > 0)
        GetGameCenterCallbackQueue().ExecuteNext();
    // Images keep the order in which they came back, 2 before 1, and the first description has no
    // image call at all. The trigger still comes, because its failed image was counted.
    const std::vector<std::string> expected = {
        "ClearAchievementDescriptions(3)",
        "SetAchievementDescription(0 first.win First win Won first.win null 0 10)",
        "SetAchievementDescription(1 secret Secret Won secret null 1 2147483647)",
        "SetAchievementDescription(2 null null null null 0 0)",
        "SetAchievementDescriptionImage(2 64x32)",
        "SetAchievementDescriptionImage(1 64x32)",
        "TriggerAchievementDescriptionCallback(callback 4)",
    };
    EXPECT_EQ(expected, Delivered());
}

TEST_F(GameCenterAchievementsTest, AFailedOrEmptyDescriptionLoadClearsWithZeroAndTriggers)
{
    struct Case
    {
        const char* error;
        const char* log;
    };
    // The second row has neither error nor list, which counts as zero descriptions. It must look
    // the same to the script as a failure and differs just in logging nothing.
    const Case cases[] = {{"offline", "Failed to load achievement descriptions offline\n"}, {nullptr, nullptr}};
    for (const Case& c : cases)
    {
        // The loop below drains the queue without emptying the log, so the previous row's calls
        // have to be cleared here.
        Delivered().clear();
        GameCenterBridge::LoadAchievementDescriptions(Callback(2));
        // Opened before the load is completed, because the failure line is printed from the
        // completion.
        LogCapture log;
        ASSERT_TRUE(GameKitFeed::CompleteDescriptionLoad(nullptr, c.error));
        if (c.log != nullptr)
        {
            EXPECT_NE(std::string::npos, log.ConsoleText().find(c.log)) << c.log;
        }
        EXPECT_EQ(0u, GameKitFeed::PendingDescriptionImages());
        while (GetGameCenterCallbackQueue().GetCount() > 0)
            GetGameCenterCallbackQueue().ExecuteNext();
        EXPECT_EQ((std::vector<std::string>{"ClearAchievementDescriptions(0)", "TriggerAchievementDescriptionCallback(callback 2)"}), Delivered());
    }
}

// Two loads at once each count their own images: the first load's trigger waits for its
// own image, however the second load's images arrive.
TEST_F(GameCenterAchievementsTest, DescriptionLoadsRunningAtOnceEachWaitForTheirOwnImages)
{
    const std::vector<GKAchievementDescription> one = {Description("a", "A", false, 1)};
    const std::vector<GKAchievementDescription> two = {Description("b", "B", false, 1), Description("c", "C", false, 1)};
    GameCenterBridge::LoadAchievementDescriptions(Callback(1));
    GameCenterBridge::LoadAchievementDescriptions(Callback(2));
    ASSERT_TRUE(GameKitFeed::CompleteDescriptionLoad(&one, nullptr));
    ASSERT_TRUE(GameKitFeed::CompleteDescriptionLoad(&two, nullptr));
    // Pending images are a, b and c at 0, 1 and 2. Completing 1 twice finishes b and then c, so
    // the second load reaches 2 of 2 while the first stays at 0 of 1.
    ASSERT_TRUE(GameKitFeed::CompleteDescriptionImage(1, nullptr, "x"));
    ASSERT_TRUE(GameKitFeed::CompleteDescriptionImage(1, nullptr, "x"));
    while (GetGameCenterCallbackQueue().GetCount() > 0)
        GetGameCenterCallbackQueue().ExecuteNext();
    EXPECT_EQ("TriggerAchievementDescriptionCallback(callback 2)", Delivered().back());
    EXPECT_EQ(1, std::count(Delivered().begin(), Delivered().end(), "TriggerAchievementDescriptionCallback(callback 2)"));
    // With one counter for both loads, the two images of the second load could have set off the
    // first load's trigger as well.
    EXPECT_EQ(0, std::count(Delivered().begin(), Delivered().end(), "TriggerAchievementDescriptionCallback(callback 1)"));
    ASSERT_TRUE(GameKitFeed::CompleteDescriptionImage(0, nullptr, "x"));
    // One step is enough: the queue was drained above, and a failed image queues nothing but the
    // trigger.
    GetGameCenterCallbackQueue().ExecuteNext();
    EXPECT_EQ("TriggerAchievementDescriptionCallback(callback 1)", Delivered().back());
}
