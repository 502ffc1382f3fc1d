// The daily cooldown button on a pinned wall clock and time zone: the wait after a claim
// (a day, five minutes in a development build), the ready switch with its one sound, the
// dimmed countdown, and the claim time kept across a change of time zone.

#include "Game/AbilityEffects/DailyCooldownButton.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Runtime/Logging/LogCapture.h"
#include "PlatformBindings/Core/CoreBindings.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/PlayerPrefs.h"

namespace
{
using Game::AbilityEffects::DailyCooldownButton;
using ScriptRuntime::Ref;
using System::DateTime;

// 2026-12-20 08:00:00 UTC in microseconds since 1970.
constexpr int64_t kClaimMicroseconds = 1797753600ll * 1000000;
constexpr int64_t kMicrosecondsPerSecond = 1000000;
// Kept outside the fixture because the hooks that read the clock and the build flag are plain
// functions with no access to a test object. SetUp puts both back, so no test inherits them.
int64_t s_CooldownNow = kClaimMicroseconds;
bool s_CooldownDevelopmentBuild = false;

int64_t ReadCooldownClock() { return s_CooldownNow; }
bool ReadCooldownDevelopmentBuild() { return s_CooldownDevelopmentBuild; }

// tzset makes the C library read TZ again, so the next localtime_r in the button's code follows
// the new zone. In these zone strings the sign counts west of UTC: "JST-9" is nine hours ahead.
void PinTimeZone(const char* zone)
{
    setenv("TZ", zone, 1);
    tzset();
}

// Builds buttons by hand and lets each test move the clock with At. Nothing refreshes a button by
// itself in these tests: Ready does that, and the other checks look at what it left behind.
class DailyCooldownButtonTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        RegisterCoreBindingsInternalCalls();
        // Refresh picks its wait by Debug::isDebugBuild, which this call ties to the flag, so one
        // run can cover both builds.
        ScriptRuntime::AddInternalCall("NuvroEngine.Debug::get_isDebugBuild", &ReadCooldownDevelopmentBuild);
        PinTimeZone("UTC0");
        s_CooldownNow = kClaimMicroseconds;
        s_CooldownDevelopmentBuild = false;
        System::SetDateTimeClock(&ReadCooldownClock);
        m_Button = MakeButton();
        // Needs the button made above for its key. Without the deletion, a claim stored by an
        // earlier test could still be there.
        NuvroEngine::PlayerPrefs::DeleteKey(System::String::New(m_Button->PrefsKey));
    }
    void TearDown() override
    {
        // The fixture lets go of its own reference before the objects are destroyed.
        m_Button = nullptr;
        for (Ref<NuvroEngine::GameObject>& made : m_Made)
            NuvroEngine::Object::DestroyImmediate(made.Get());
        m_Made.clear();
        System::SetDateTimeClock(nullptr);
        PinTimeZone("UTC0");
        ScriptLoopTest::TearDown();
    }
    // Each button gets the same PrefsKey, so a second one can load what the first stored. It
    // starts never claimed, as LoadClaim is left to the test, and m_Made keeps its object for
    // TearDown.
    Ref<DailyCooldownButton> MakeButton()
    {
        m_Made.push_back(ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("daily")));
        Ref<NuvroEngine::GameObject> object = m_Made.back();
        Ref<DailyCooldownButton> button = object->AddComponent<DailyCooldownButton>();
        button->Button = object->AddComponent<Sprite2DToolkit::UIItemComponent>();
        button->Icon = object->AddComponent<Sprite2DToolkit::SpriteComponent>();
        button->CountdownText = object->AddComponent<RichText::RichTextBase>();
        button->ReadySound = "Sounds/UI/DailyReady";
        button->PrefsKey = "DailyCooldownTest";
        // Differs from the field's default in every channel, so a dimmed icon shows that the field
        // was used.
        button->WaitingColor = Sprite2D::Color{0.4f, 0.4f, 0.4f, 0.8f};
        // As a scene leaves it before the first refresh: not clickable yet.
        button->Button->set_enabled(false);
        return button;
    }
    // Counts from the fixed claim instant, not from the last call, so the clock can also go back.
    void At(double secondsAfterClaim) { s_CooldownNow = kClaimMicroseconds + static_cast<int64_t>(secondsAfterClaim * kMicrosecondsPerSecond); }
    bool Ready(DailyCooldownButton& button)
    {
        button.Refresh();
        return button.Button->enabled();
    }
    // Doesn't refresh: call Ready first, or the text is that of an earlier moment.
    std::string Countdown(DailyCooldownButton& button)
    {
        return button.CountdownText->enabled() && button.CountdownText->text() != nullptr ? button.CountdownText->text()->ToUtf8() : std::string("hidden");
    }

    Game::Core::RecordingSoundPlayer m_Sounds;
    Ref<DailyCooldownButton> m_Button;
    std::vector<Ref<NuvroEngine::GameObject>> m_Made;
};

TEST_F(DailyCooldownButtonTest, NeverClaimedIsReadyAtOnceWhiteWithoutACountdown)
{
    // Starts from a colour that is neither white nor the waiting one, so the white below must come
    // from Refresh.
    m_Button->Icon->Sprite().SetColor(Sprite2D::Color{0.1f, 0.2f, 0.3f, 0.4f});
    EXPECT_TRUE(Ready(*m_Button));
    EXPECT_EQ("hidden", Countdown(*m_Button));
    const Sprite2D::Color icon = m_Button->Icon->Sprite().GetColor();
    EXPECT_EQ(1.0f, icon.r);
    EXPECT_EQ(1.0f, icon.g);
    EXPECT_EQ(1.0f, icon.b);
    EXPECT_EQ(1.0f, icon.a);
    ASSERT_EQ(1u, m_Sounds.m_Requests.size());
    EXPECT_EQ("Sounds/UI/DailyReady", m_Sounds.m_Requests[0].name);
    EXPECT_EQ(Game::Core::SoundGroup::EffectsGroup, m_Sounds.m_Requests[0].group);
    // Refresh sets only the name and the group; this and the two checks below cover what the
    // request holds by default.
    EXPECT_FALSE(m_Sounds.m_Requests[0].loop);
    EXPECT_EQ(1.0f, m_Sounds.m_Requests[0].volume);
    EXPECT_EQ(0.0f, m_Sounds.m_Requests[0].delay);
}

TEST_F(DailyCooldownButtonTest, AClaimWaitsADayOrFiveMinutesInADevelopmentBuildToTheLastSecond)
{
    // The half second at 3600.5 shows the rounding: 82799.5 seconds are left and the text reads
    // 22:59:59, not 23:00:00.
    struct Case
    {
        bool development;
        double secondsAfterClaim;
        bool ready;
        const char* countdown;
    } cases[] = {
        {false, 0.0, false, "Next in 24:00:00"},
        {false, 3600.5, false, "Next in 22:59:59"},
        {false, 86399.0, false, "Next in 00:00:01"},  // exactly one second left still waits
        {false, 86399.1, true, "hidden"},             // 0.9 s left is ready
        {false, 300.0, false, "Next in 23:55:00"},
        {true, 299.0, false, "Next in 00:00:01"},
        {true, 299.1, true, "hidden"},
        {true, 0.0, false, "Next in 00:05:00"},
    };
    for (const Case& c : cases)
    {
        s_CooldownDevelopmentBuild = c.development;
        // Puts the clock back before each claim, so every case waits from the same instant
        // whatever the one before did.
        At(0.0);
        m_Button->Claim();
        At(c.secondsAfterClaim);
        EXPECT_EQ(c.ready, Ready(*m_Button)) << c.development << " " << c.secondsAfterClaim;
        EXPECT_EQ(c.countdown, Countdown(*m_Button)) << c.development << " " << c.secondsAfterClaim;
    }
}

TEST_F(DailyCooldownButtonTest, WaitingDimsTheIconAndTheReadySoundPlaysOncePerSwitch)
{
    EXPECT_TRUE(Ready(*m_Button));
    // The first call enabled the button, so this one finds it enabled and stays silent.
    EXPECT_TRUE(Ready(*m_Button));
    EXPECT_EQ(1u, m_Sounds.m_Requests.size()) << "ready again is no switch";
    m_Button->Claim();
    EXPECT_FALSE(Ready(*m_Button));
    const Sprite2D::Color icon = m_Button->Icon->Sprite().GetColor();
    EXPECT_EQ(0.4f, icon.r);
    EXPECT_EQ(0.8f, icon.a);
    // A refresh in the middle of the wait must not sound either; the count stays at one until the
    // wait is over.
    At(100.0);
    EXPECT_FALSE(Ready(*m_Button));
    EXPECT_EQ(1u, m_Sounds.m_Requests.size());
    // The wait disabled the button, so this is a new switch and brings the second sound.
    At(86400.0);
    EXPECT_TRUE(Ready(*m_Button));
    EXPECT_TRUE(Ready(*m_Button));
    EXPECT_EQ(2u, m_Sounds.m_Requests.size());
}

TEST_F(DailyCooldownButtonTest, TheClaimIsStoredInUtcAndAChangeOfTimeZoneNeitherLocksNorFreesEarly)
{
    PinTimeZone("EST5EDT");
    m_Button->Claim();
    // The local clock read 03:00, five hours behind UTC, so the stored 08:00 shows that the text
    // was converted.
    EXPECT_EQ("2026-12-20T08:00:00.0000000Z", NuvroEngine::PlayerPrefs::GetString(System::String::New(m_Button->PrefsKey))->ToUtf8());

    for (const char* zone : {"JST-9", "UTC0", "PST8PDT"})
    {
        PinTimeZone(zone);
        // A fresh button has no claim in memory, so only the stored text can make it wait.
        Ref<DailyCooldownButton> reread = MakeButton();
        // Must come after the zone is pinned: the claim is turned into local ticks of the zone in
        // force, and Refresh compares it with a local time of the same zone.
        reread->LoadClaim();
        At(23.0 * 3600.0);
        EXPECT_FALSE(Ready(*reread)) << zone;
        EXPECT_EQ("Next in 01:00:00", Countdown(*reread)) << zone;
        At(24.0 * 3600.0);
        EXPECT_TRUE(Ready(*reread)) << zone;
    }
}

TEST_F(DailyCooldownButtonTest, OlderLocalTextIsReadAndAnUnreadableValueCountsAsNeverClaimed)
{
    PinTimeZone("JST-9");  // the claim at 08:00 UTC was 17:00 local
    struct Case
    {
        const char* stored;
        bool ready;
        bool warns;
    } cases[] = {
        {"12/20/2026 17:00:00", false, false},
        {"12/20/2026 5:00:00 PM", false, false},
        {"2026-12-20T08:00:00Z", false, false},
        {"2026-12-20T08:00:00.5Z", false, false},
        {"yesterday", true, true},
        {"02/30/2026 17:00:00", true, true},
        {"2026-12-20T08:00:00", true, true},  // no zone: not the stored form
        {"", true, false},
    };
    for (const Case& c : cases)
    {
        NuvroEngine::PlayerPrefs::SetString(System::String::New(m_Button->PrefsKey), System::String::New(c.stored));
        Ref<DailyCooldownButton> reread = MakeButton();
        // Opened after the button is made, so nothing logged while building it counts as a
        // warning.
        LogCapture log;
        reread->LoadClaim();
        // One hour into the wait leaves 23 hours. The case with the extra half second shows the
        // same text, since the countdown drops the fraction.
        At(3600.0);
        EXPECT_EQ(c.ready, Ready(*reread)) << c.stored;
        EXPECT_EQ(c.warns, !log.Records().empty()) << c.stored;
        // A value that counts as never claimed leaves the button ready, with no countdown to
        // compare.
        if (!c.ready)
        {
            EXPECT_EQ("Next in 23:00:00", Countdown(*reread)) << c.stored;
        }
    }
}

TEST_F(DailyCooldownButtonTest, CloseDeactivatesTheObject)
{
    m_Button->Close();
    EXPECT_FALSE(m_Button->gameObject()->activeSelf());
}
} // namespace
