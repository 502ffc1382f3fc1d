// The achievements: the case-blind look-up with the caller's spelling in the save keys,
// incremental progress with its percentage reports to Game Center and completion at the
// target, the reports skipped while no player is signed in, and the banners: one after
// another on unscaled time, one show at a time, and a destroyed banner's slot ended.

#include "Game/Missions/Achievements/AchievementConfig.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Figures/PlayerDataTestFixture.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/Missions/Achievements/AchievementBanner.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/GameCenterModule/TestGameCenterCalls.h"

namespace
{
using Game::Figures::SaveSystem;
using Game::Missions::AchievementBanner;
using Game::Missions::AchievementConfig;
using Game::Missions::AchievementDefinition;
using NuvroEngine::SocialPlatforms::GameCenter::TestGameCenterCalls;
using ScriptRuntime::Ref;

// The fakes file each call under its full signature; Reports and the signed-out test look the
// progress reports up by this text.
constexpr const char* kReportCall = "NuvroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::InternalReportProgress(System.String,System.Double,System.Object)";

// A Source is a plain function pointer and cannot capture the fixture, so the asset lives at file
// scope where TestConfig can reach it.
Ref<AchievementConfig> s_Config;
Ref<AchievementConfig> TestConfig()
{
    return s_Config;
}

class AchievementTest : public Game::Figures::PlayerDataTestFixture
{
protected:
    void SetUp() override
    {
        // The config classes are registered under Game.Core.dll and the screen classes under
        // Game.Missions.dll; the names are added before the base set-up runs.
        m_MoreImages.push_back("Game.Missions.dll");
        m_MoreImages.push_back("Game.Core.dll");
        m_MoreImages.push_back("NuvroEngine.GameCenterModule.dll");
        PlayerDataTestFixture::SetUp();
        m_Host.Install();
        m_GameCenter = std::make_unique<TestGameCenterCalls>();
        // Tests begin signed in, so progress reports are recorded unless a test replaces these
        // fakes.
        m_GameCenter->SignIn({"Ada", "G:1"});
        m_GameCenter->MarkSignedIn();
        // The run list and the banner queue outlive a test. A completion left over from an earlier
        // one would make AddProgress return early or change the queue sizes checked below.
        AchievementConfig::ResetStatics();
        AchievementBanner::ResetStatics();
        Tweening::TweenHost::EnsureDriver();
        s_Config = NuvroEngine::ScriptableObject::CreateInstance<AchievementConfig>();
        AchievementConfig::SetSource(&TestConfig);
        // One definition for each path through AddProgress: complete at once, count up to 10, and
        // a target of 0 that completes on the first call.
        Define("level_up", false, 1);
        Define("collector", true, 10);
        Define("first_steps", true, 0);
        Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("banner"));
        Ref<NuvroEngine::GameObject> panel = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("panel"));
        panel->transform()->SetParent(host->transform(), false);
        m_Banner = host->AddComponent<AchievementBanner>();
        // Only the panel is assigned; the tests watch its height and the queue, not the picture,
        // texts or sound.
        m_Banner->panel = panel;
    }
    void TearDown() override
    {
        // The unscaled-time test stops the clock, and the scale would otherwise stay 0 for the
        // tests after it.
        NuvroEngine::Time::set_timeScale(1.0f);
        Tweening::TweenHost::Reset();
        // Destroying a banner in mid-show changes the queue, so the object goes before the queue
        // is reset.
        if (m_Banner != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_Banner->gameObject().Get());
        m_Banner = nullptr;
        AchievementBanner::ResetStatics();
        AchievementConfig::ResetStatics();
        // The source is taken away before the asset is destroyed, so Current() cannot hand out a
        // destroyed object.
        AchievementConfig::SetSource(nullptr);
        NuvroEngine::Object::DestroyImmediate(s_Config.Get());
        s_Config = nullptr;
        NuvroEngine::SocialPlatforms::GameCenter::GameCenterStatics::Reset();
        m_GameCenter.reset();
        PlayerDataTestFixture::TearDown();
    }
    // Definitions are appended, which fixes the indexes the list-changing test relies on: level_up
    // 0, collector 1, first_steps 2.
    void Define(const char* id, bool incremental, int32_t target)
    {
        Ref<AchievementDefinition> definition = ScriptRuntime::New<AchievementDefinition>();
        definition->id = System::String::New(id);
        definition->incremental = incremental;
        definition->target = target;
        s_Config->entries->Add(definition);
    }
    // The percentages reported for the id, in order.
    std::vector<std::string> Reports(const std::string& id)
    {
        std::vector<std::string> reports;
        // Arguments are recorded as text with strings in quotes, hence the quoted id in the
        // comparison and percentages such as "40" in the results.
        for (const ScriptRuntime::FakeCallRecord& call : m_GameCenter->Fakes().CallsOf(kReportCall))
            if (call.arguments.size() >= 2 && call.arguments[0] == "\"" + id + "\"")
                reports.push_back(call.arguments[1]);
        return reports;
    }
    void Frames(double seconds, double step = 0.05)
    {
        // The small allowance absorbs rounding. Ten additions of 0.05 end just under 0.5, and
        // without it Frames(0.5) would run an eleventh frame. A length between steps rounds up:
        // 3.62 runs 73 frames, or 3.65 s.
        for (double done = 0; done < seconds - 1e-9; done += step)
            m_Loop.Frame(step);
    }
    float PanelY() { return m_Banner->panel->transform()->localPosition().y; }

    Game::Core::TestLocalizationHost m_Host;
    std::unique_ptr<TestGameCenterCalls> m_GameCenter;
    Ref<AchievementBanner> m_Banner;
};

TEST_F(AchievementTest, FindIgnoresCaseWhileTheSaveKeysKeepTheCallersSpelling)
{
    ASSERT_NE(nullptr, s_Config->Find("LEVEL_UP").Get());
    EXPECT_EQ("level_up", System::String::Utf8Of(s_Config->Find("Level_Up")->id));
    EXPECT_EQ(nullptr, s_Config->Find("level").Get());

    // level_up is not incremental, so even an amount of 0 completes it, under the key "LEVEL_UP"
    // as passed.
    AchievementConfig::AddProgress("LEVEL_UP", 0, 0.0f);
    EXPECT_TRUE(AchievementConfig::IsComplete("LEVEL_UP"));
    EXPECT_FALSE(AchievementConfig::IsComplete("level_up")) << "as written: another spelling is another completion";
    EXPECT_EQ(std::vector<std::string>{"LEVEL_UP"}, AchievementConfig::CompletedThisRun());

    // Unknown ids are ignored.
    AchievementConfig::AddProgress("nothing", 5, 0.0f);
    // AddProgress returns before it touches the progress key, so the default of 0 comes back
    // rather than 5.
    EXPECT_EQ(0, SaveSystem::GetIntOrDefault(std::string("nothing") + AchievementConfig::kProgressSuffix, 0));
}

// A find after the list or the culture changed answers from the list as it is now, never
// from the ids lower-cased by an earlier find.
TEST_F(AchievementTest, FindFollowsChangedIdsEntriesAndCulture)
{
    const auto found = [](const char* id) {
        const Ref<AchievementDefinition> definition = s_Config->Find(id);
        return definition.Get() != nullptr ? System::String::Utf8Of(definition->id) : std::string("none");
    };
    // This first find fills the cache; each change below would get a stale answer if its slot were
    // trusted.
    ASSERT_EQ("level_up", found("LEVEL_UP"));

    (*s_Config->entries.Get())[0]->id = System::String::New("Quest");
    // Slot 0 still holds the old string object, which differs from the new id, so Find lowers the
    // new one.
    EXPECT_EQ("none", found("LEVEL_UP")) << "a renamed definition";
    EXPECT_EQ("Quest", found("QUEST"));

    Ref<AchievementDefinition> first = ScriptRuntime::New<AchievementDefinition>();
    first->id = System::String::New("Info");
    // Every later entry moves up one index, so all the cached slots now sit beside the wrong
    // entries.
    s_Config->entries->Insert(0, first);
    EXPECT_EQ("Info", found("INFO")) << "an entry put in front";
    EXPECT_EQ("Quest", found("quest"));
    EXPECT_EQ("collector", found("Collector"));

    // Index 1 is "Quest", moved there by the insert; "collector" and "first_steps" shift back
    // down.
    s_Config->entries->RemoveAt(1);
    EXPECT_EQ("none", found("quest")) << "a removed entry";
    EXPECT_EQ("collector", found("COLLECTOR"));
    EXPECT_EQ("first_steps", found("First_Steps"));

    // In Turkish the capital I lowers to a dotless i, so "INFO" and "info" part ways.
    m_Host.m_CultureLocale = "tr_TR";
    // The id strings have not changed since the last find, so only the locale check can discard
    // their cached forms. The same holds for the switch to en_GB below.
    EXPECT_EQ("none", found("info"));
    EXPECT_EQ("Info", found("INFO"));
    m_Host.m_CultureLocale = "en_GB";
    EXPECT_EQ("Info", found("info"));
}

TEST_F(AchievementTest, IncrementalProgressReportsItsPercentageAndCompletesAtTheTarget)
{
    struct Step
    {
        const char* id;
        int32_t amount;
        // Cumulative: every report for this id since the test began, not just those of this step.
        std::vector<std::string> reports;
        bool complete;
        // No frames run in this test, so no banner finishes and the queue size counts every
        // completion so far.
        size_t banners;
    } steps[] = {
        {"collector", 4, {"40"}, false, 0},
        {"collector", 4, {"40", "80"}, false, 0},
        {"collector", 4, {"40", "80", "100", "100"}, true, 1},
        {"collector", 0, {"40", "80", "100", "100", "100"}, true, 1},
        {"first_steps", 0, {"100", "100"}, true, 2},
    };
    for (const Step& step : steps)
    {
        // Collector's sum goes 4, 8, 12. The third step reports 120 capped to 100, then the
        // completion's own 100. The fourth adds nothing, reports 100 once more and stops at the
        // run list, so no second banner is queued. For first_steps 0 / 0 is not a number: std::min
        // keeps 100, and the completion adds another.
        AchievementConfig::AddProgress(step.id, step.amount, 0.0f);
        EXPECT_EQ(step.reports, Reports(step.id)) << step.id << " " << step.amount;
        EXPECT_EQ(step.complete, AchievementConfig::IsComplete(step.id)) << step.id << " " << step.amount;
        EXPECT_EQ(step.banners, AchievementBanner::Queue().size()) << step.id << " " << step.amount;
    }
    // The saved count is the full 4 + 4 + 4; only the reported percentage is capped.
    EXPECT_EQ(12, SaveSystem::GetIntOrDefault(std::string("collector") + AchievementConfig::kProgressSuffix, 0));
}

TEST_F(AchievementTest, ANonIncrementalAchievementCompletesOnceARun)
{
    AchievementConfig::AddProgress("level_up", 0, 0.0f);
    // The second call returns at the run-list check, so its amount of 3 leaves no trace in the
    // reports or the queue.
    AchievementConfig::AddProgress("level_up", 3, 0.0f);
    EXPECT_EQ(std::vector<std::string>{"100"}, Reports("level_up"));
    EXPECT_EQ(1u, AchievementBanner::Queue().size());

    // A later run reports it again without a banner.
    AchievementConfig::ResetStatics();
    // Emptied as well, so that the empty queue below proves the later run added no banner; the
    // completion key in the save data is untouched.
    AchievementBanner::ResetStatics();
    AchievementConfig::AddProgress("level_up", 0, 0.0f);
    EXPECT_EQ((std::vector<std::string>{"100", "100"}), Reports("level_up"));
    EXPECT_TRUE(AchievementBanner::Queue().empty());
}

TEST_F(AchievementTest, NothingIsReportedWhileNoPlayerIsSignedIn)
{
    // The signed-in fakes go and Game Center's statics are cleared before new fakes are made
    // without a sign-in, so no signed-in state carries over.
    m_GameCenter.reset();
    NuvroEngine::SocialPlatforms::GameCenter::GameCenterStatics::Reset();
    m_GameCenter = std::make_unique<TestGameCenterCalls>();
    AchievementConfig::AddProgress("collector", 10, 0.0f);
    AchievementConfig::AddProgress("level_up", 0, 0.0f);
    EXPECT_EQ(0u, m_GameCenter->Fakes().CountOf(kReportCall));
    EXPECT_TRUE(AchievementConfig::IsComplete("collector"));
    EXPECT_TRUE(AchievementConfig::IsComplete("level_up"));

    // Signed in later: the completions reach Game Center through the report of all.
    m_GameCenter->SignIn({"Ada", "G:1"});
    m_GameCenter->MarkSignedIn();
    s_Config->ReportAllCompleted();
    EXPECT_EQ(std::vector<std::string>{"100"}, Reports("level_up"));
    EXPECT_EQ(std::vector<std::string>{"100"}, Reports("collector"));
    // Its target of 0 completes it only through AddProgress, which was not called for it here.
    EXPECT_TRUE(Reports("first_steps").empty());
}

TEST_F(AchievementTest, BannersPlayOneAfterAnotherOnUnscaledTime)
{
    // With scaled time stopped, a panel that moves can only be running on unscaled time.
    NuvroEngine::Time::set_timeScale(0.0f);
    AchievementConfig::AddProgress("level_up", 0, 0.0f);
    AchievementConfig::AddProgress("first_steps", 0, 0.0f);
    ASSERT_EQ((std::vector<std::string>{"level_up", "first_steps"}), AchievementBanner::Queue());
    EXPECT_TRUE(m_Banner->gameObject()->activeSelf());

    // The first slides in 0.5 s after it was queued (after the 0.02 s pause), holds and is
    // gone after 3.62 s; the second follows.
    Frames(0.5);
    // The queue delay of 0.5 s has just passed, so the panel is still at its hidden height.
    EXPECT_FLOAT_EQ(200.0f, PanelY());
    Frames(1.5);
    // Now at 2.0 s. The slide in ended at about 0.82 s (0.5 + 0.02 + 0.3) and the hold lasts until
    // about 3.82 s.
    EXPECT_NEAR(0.0f, PanelY(), 1e-3f) << "in view while held";
    Frames(2.2);
    ASSERT_EQ(std::vector<std::string>{"first_steps"}, AchievementBanner::Queue()) << "the first is done at 4.12 s";
    AchievementConfig::AddProgress("collector", 10, 0.0f);
    // Now at 7.7 s. The second banner started at about 4.12 s and needs 3.62 s, so it is due to
    // end at about 7.74 s, just after this check.
    Frames(3.5);
    EXPECT_EQ((std::vector<std::string>{"first_steps", "collector"}), AchievementBanner::Queue()) << "no second show started";
    Frames(0.3);
    EXPECT_EQ(std::vector<std::string>{"collector"}, AchievementBanner::Queue());
    // Now at 11.7 s, past the third banner's end at about 11.36 s (7.74 + 3.62).
    Frames(3.7);
    EXPECT_TRUE(AchievementBanner::Queue().empty());
    EXPECT_FALSE(m_Banner->gameObject()->activeSelf());
}

TEST_F(AchievementTest, ADestroyedBannerEndsItsSlotSoLaterBannersStillPlay)
{
    AchievementConfig::AddProgress("level_up", 0, 0.0f);
    AchievementConfig::AddProgress("first_steps", 0, 0.0f);
    // One second in, level_up is held in view, so the banner is destroyed in the middle of its
    // show.
    Frames(1.0);
    NuvroEngine::Object::DestroyImmediate(m_Banner->gameObject().Get());
    EXPECT_EQ(std::vector<std::string>{"first_steps"}, AchievementBanner::Queue());

    Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("banner"));
    // The new banner gets no panel; its show must still work through the queue.
    m_Banner = host->AddComponent<AchievementBanner>();
    // No show is running any more, so this enqueue starts one, and it begins with first_steps,
    // which was left waiting.
    AchievementConfig::AddProgress("collector", 10, 0.0f);
    // The queue delay, one whole banner and a little slack: first_steps has ended and collector
    // has begun.
    Frames(0.5 + 3.62 + 0.1);
    EXPECT_EQ(std::vector<std::string>{"collector"}, AchievementBanner::Queue());
    Frames(3.62);
    EXPECT_TRUE(AchievementBanner::Queue().empty());
}
} // namespace
