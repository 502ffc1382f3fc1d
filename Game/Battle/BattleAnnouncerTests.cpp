// The countdown numbers and the start banner: what the label shows, which voice line the
// sound player is handed, how taps skip the banner, and which routine a new call stops.

#include "Game/Battle/BattleAnnouncer.h"

#include <gtest/gtest.h>

#include "Game/Battle/BattleVisualsTestSupport.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Battle::AnnouncerVoiceSet;
using Game::Battle::BattleAnnouncer;

// Drives a real announcer on a small object tree: the root carries the announcer, a child carries
// the animator whose active flag the tests read, and another child carries the recording label.
// Time moves only when a test steps it.
class BattleAnnouncerTest : public BattleVisualsTest
{
protected:
    // The base set-up comes first because everything below uses its fakes. Awake is called by hand
    // once the animator and label are assigned. The voice set gets three count lines but no start
    // line, and each test decides whether the announcer receives it.
    void SetUp() override
    {
        BattleVisualsTest::SetUp();
        m_Input = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // Reports a press in every frame for as long as m_Tapping is true, so a test makes one tap
        // by raising the flag for a single step.
        m_Input->Add<bool(int32_t)>("NuvroEngine.Input::GetMouseButtonDown(System.Int32)", [this](int32_t button) { return button == 0 && m_Tapping; });
        GameObjectRef root = Made("announcer");
        GameObjectRef shown = Made("shown", root);
        m_Announcer = root->AddComponent<BattleAnnouncer>();
        m_Announcer->m_Animator = shown->AddComponent<NuvroEngine::Animator>();
        m_Announcer->m_Label = Made("label", root)->AddComponent<RichText::RecordingRichText>();
        m_Announcer->Awake();
        m_Voices = ScriptRuntime::New<AnnouncerVoiceSet>();
        m_Voices->m_CountOne = Text("Voice/One");
        m_Voices->m_CountTwo = Text("Voice/Two");
        m_Voices->m_CountThree = Text("Voice/Three");
    }
    // Undoes SetUp in reverse order: the script references go before the input fake, and both
    // before the base tears down its own fakes.
    void TearDown() override
    {
        m_Announcer = nullptr;
        m_Voices = nullptr;
        m_Input.reset();
        BattleVisualsTest::TearDown();
    }

    std::string Label() const { return m_Announcer->m_Label->text()->ToUtf8(); }
    bool Shown() const { return m_Announcer->m_Animator->gameObject()->activeSelf(); }
    std::vector<std::string> PlayedStates() const
    {
        std::vector<std::string> states;
        for (const auto& play : m_Animators->Of(m_Announcer->m_Animator.Get()).plays)
            states.push_back(play.stateName);
        return states;
    }
    // Ends the state the animator plays, and starts it again (the fake animator's play
    // leaves the current state as it was).
    void FinishState(const char* state) { m_Animators->SetCurrent(m_Announcer->m_Animator.Get(), state, 1.0f); }
    void RewindState(const char* state) { m_Animators->SetCurrent(m_Announcer->m_Animator.Get(), state, 0.0f); }
    // A request with an empty name still counts as an entry, so a list holding "" (a line was
    // asked for) differs from an empty list (no request was made).
    std::vector<std::string> VoiceLines() const
    {
        std::vector<std::string> lines;
        for (const Game::Core::SoundPlayRequest& request : m_Sounds->m_Requests)
            if (request.group == Game::Core::SoundGroup::VoiceGroup)
                lines.push_back(request.name);
        return lines;
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Input;
    Ref<BattleAnnouncer> m_Announcer;
    Ref<AnnouncerVoiceSet> m_Voices;
    bool m_Tapping = false;
};

TEST_F(BattleAnnouncerTest, EveryNumberIsShownAndOnlyOneToThreeHaveALine)
{
    m_Announcer->SetVoiceSet(m_Voices);
    EXPECT_FALSE(Shown()) << "hidden until a number plays";
    struct Case
    {
        int32_t number;
        const char* line;
    };
    // 0 and 4 lie just outside the voiced range: the label still shows them, and the sound player
    // is handed an empty name.
    const Case cases[] = {{3, "Voice/Three"}, {2, "Voice/Two"}, {1, "Voice/One"}, {0, ""}, {4, ""}};
    for (const Case& c : cases)
    {
        m_Sounds->m_Requests.clear();
        // The previous case left the state at 1.0, and the fake's play does not reset it, so
        // without this the next number would begin with an already finished state.
        RewindState(BattleAnnouncer::kNumberState);
        m_Announcer->ShowNumber(c.number);
        EXPECT_EQ(std::to_string(c.number), Label());
        EXPECT_TRUE(Shown());
        EXPECT_EQ(std::vector<std::string>{c.line}, VoiceLines()) << "number " << c.number;
        FinishState(BattleAnnouncer::kNumberState);
        Step(1.0 / 60.0);
        EXPECT_FALSE(Shown()) << "number " << c.number;
    }
}

TEST_F(BattleAnnouncerTest, WithoutAVoiceSetTheCountAndTheBannerAreSilent)
{
    m_Announcer->ShowNumber(3);
    m_Announcer->ShowStart();
    // Long enough to cover the banner's line, which is asked for a frame after the banner appears.
    StepFor(0.1);
    EXPECT_TRUE(VoiceLines().empty());
    EXPECT_EQ(Game::Core::LocalizationService::GetText(BattleAnnouncer::kStartState), Label());
}

TEST_F(BattleAnnouncerTest, ASetWithoutStartLinesHandsTheEmptyName)
{
    m_Announcer->SetVoiceSet(m_Voices);
    m_Announcer->ShowStart();
    EXPECT_TRUE(VoiceLines().empty()) << "the line comes a frame after the banner";
    Step(1.0 / 60.0);
    EXPECT_EQ(std::vector<std::string>{""}, VoiceLines());

    // The announcer holds this same set, so the added line reaches the next banner without another
    // SetVoiceSet. A single entry leaves just one line to choose.
    m_Voices->m_StartLines->Add(Text("Voice/Fight"));
    m_Sounds->m_Requests.clear();
    m_Announcer->ShowStart();
    Step(1.0 / 60.0);
    EXPECT_EQ(std::vector<std::string>{"Voice/Fight"}, VoiceLines());
}

TEST_F(BattleAnnouncerTest, OnlyTheFirstTapOfASkippableBannerCountsAndTheSkipEndsIt)
{
    // The unskippable pass runs first, so WasSkipped cannot be left over from a skip when it is
    // expected to be false.
    for (bool skippable : {false, true})
    {
        SCOPED_TRACE(skippable);
        m_Animators->Of(m_Announcer->m_Animator.Get()).plays.clear();
        m_Announcer->SetSkippable(skippable);
        RewindState(BattleAnnouncer::kStartState);
        m_Announcer->ShowStart();
        Step(1.0 / 60.0);
        // Three taps, each one frame down and one frame up. The skip state is expected once, which
        // shows that the second and third taps do nothing.
        for (int32_t tap = 0; tap < 3; ++tap)
        {
            m_Tapping = true;
            Step(1.0 / 60.0);
            m_Tapping = false;
            Step(1.0 / 60.0);
        }
        EXPECT_EQ(skippable, m_Announcer->WasSkipped());
        const std::vector<std::string> expected =
            skippable ? std::vector<std::string>{BattleAnnouncer::kStartState, BattleAnnouncer::kSkipState} : std::vector<std::string>{BattleAnnouncer::kStartState};
        EXPECT_EQ(expected, PlayedStates());
        // A skip plays its own state rather than hiding the banner at once; the object goes
        // inactive a step after that state has ended.
        EXPECT_TRUE(Shown());
        FinishState(skippable ? BattleAnnouncer::kSkipState : BattleAnnouncer::kStartState);
        Step(1.0 / 60.0);
        EXPECT_FALSE(Shown());
    }
}

TEST_F(BattleAnnouncerTest, ANumberStopsTheRunningRoutinesAndTheBannerStopsNone)
{
    m_Announcer->SetVoiceSet(m_Voices);
    m_Announcer->ShowStart();
    Step(1.0 / 60.0);
    m_Announcer->ShowNumber(2);
    // The banner's routine has gone: a tap skips nothing.
    m_Tapping = true;
    Step(1.0 / 60.0);
    m_Tapping = false;
    EXPECT_FALSE(m_Announcer->WasSkipped());

    // Same tap as above with the calls swapped: the number comes first, so nothing stops the
    // banner's routine and the tap reaches it.
    m_Announcer->ShowNumber(1);
    m_Announcer->ShowStart();
    Step(1.0 / 60.0);
    m_Tapping = true;
    Step(1.0 / 60.0);
    m_Tapping = false;
    EXPECT_TRUE(m_Announcer->WasSkipped()) << "the banner runs beside the number";
}
} // namespace
