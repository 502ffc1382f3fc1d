// The two map prop looks: the piece switcher mirroring its piece's two flags (markers,
// animators, extras and the piece's refresh, a switcher without a second animator, and no
// more handling once destroyed), and the spinning prop that rests in its entry state and
// spins up with its sound.

#include "Game/Collection/PropStates.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Game/Collection/CollectionTestSupport.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Animation/Animator/AnimatorTestClasses.h"
#include "ScriptApi/AnimationModule/TestAnimatorCalls.h"

namespace
{
using namespace Game::Collection;
using NuvroEngine::TestAnimatorCalls;
using ScriptRuntime::Ref;

class PropStatesTest : public CollectionWidgetTest
{
protected:
    static constexpr double kFrame = 0.1;

    void RegisterMoreTestClasses() override
    {
        CollectionWidgetTest::RegisterMoreTestClasses();
        RegisterAnimatorTestClasses();
    }
    void SetUp() override
    {
        m_MoreImages.push_back("NuvroEngine.AnimationModule.dll");
        m_MoreImages.push_back("Game.Core.dll");
        m_MoreImages.push_back("Game.Map.dll");
        CollectionWidgetTest::SetUp();
        RegisterQuaternionInternalCalls();
        m_Animators = std::make_unique<TestAnimatorCalls>();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Fakes->Add<void(ScriptRuntime::Object*)>("NuvroEngine.Animator::StopPlayback()", [this](ScriptRuntime::Object* animator) { ++m_Stops[animator]; });
        Game::Core::ISoundPlayer::SetInstance(&m_Sounds);
    }
    void TearDown() override
    {
        CollectionWidgetTest::TearDown();
        Game::Core::ISoundPlayer::SetInstance(nullptr);
        m_Fakes.reset();
        m_Animators.reset();
    }
    // The switcher beside its piece, with its marker, animators and two extras, awake.
    PieceStateSwitcher& MakeSwitcher(bool secondAnimator)
    {
        PieceStateSwitcher& switcher = AddInactiveWidget<PieceStateSwitcher>("piece");
        m_Piece = switcher.gameObject()->AddComponent<Game::Map::MapPiece>();
        switcher.Marker = MakeObject("marker")->AddComponent<Game::Map::MapUiPiece>();
        switcher.FirstAnimator = MakeObject("first")->AddComponent<NuvroEngine::Animator>();
        switcher.FirstAnimator->transform()->set_localScale(NuvroEngine::Vector3{2.0f, 2.0f, 2.0f});
        if (secondAnimator)
            switcher.SecondAnimator = MakeObject("second")->AddComponent<NuvroEngine::Animator>();
        switcher.Extras = ScriptRuntime::NewArray<Ref<NuvroEngine::GameObject>>(2);
        for (int32_t i = 0; i < 2; ++i)
            (*switcher.Extras)[i] = MakeObject("extra");
        Activate();
        m_Loop.Frame(kFrame);
        return switcher;
    }
    std::vector<std::string> Plays(const Ref<NuvroEngine::Animator>& animator, const char* state)
    {
        std::vector<std::string> plays;
        for (const TestAnimatorCalls::PlayCall& play : m_Animators->Of(animator.Get()).plays)
            plays.push_back(play.stateHash == TestAnimatorCalls::Hash(state) ? "at " + std::to_string(play.normalizedTime) : "other");
        return plays;
    }

    std::unique_ptr<TestAnimatorCalls> m_Animators;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::map<ScriptRuntime::Object*, int> m_Stops;
    Ref<Game::Map::MapPiece> m_Piece;
};

TEST_F(PropStatesTest, TheSwitcherIsActiveOnlyWhileBothOfThePiecesFlagsAreSet)
{
    PieceStateSwitcher& switcher = MakeSwitcher(true);
    EXPECT_EQ(switcher.FirstAnimator.Get(), m_Piece->get_Animator().Get()) << "the piece plays the first animator";
    const struct
    {
        bool first, second, active;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {true, true, true}, {false, false, false}};
    int32_t refreshes = 0;
    for (const auto& c : cases)
    {
        m_Piece->RaiseStateChanged(c.first, c.second);
        EXPECT_EQ(!c.active, switcher.Marker->gameObject()->activeSelf()) << c.first << c.second;
        EXPECT_EQ(c.active, (*switcher.Extras)[0]->activeSelf()) << c.first << c.second;
        EXPECT_EQ(c.active, (*switcher.Extras)[1]->activeSelf()) << c.first << c.second;
        EXPECT_EQ(c.active, switcher.FirstAnimator->enabled()) << c.first << c.second;
        EXPECT_EQ(c.active, switcher.SecondAnimator->enabled()) << c.first << c.second;
        EXPECT_EQ(++refreshes, m_Piece->get_RefreshCount()) << c.first << c.second;
        if (!c.active)
        {
            EXPECT_EQ(Game::Map::MapUiPiece::kInactiveState, switcher.Marker->get_State());
            EXPECT_EQ((NuvroEngine::Vector3{1.0f, 1.0f, 1.0f}), switcher.FirstAnimator->transform()->localScale()) << "the first animator's object back to its size";
        }
    }
    EXPECT_EQ((std::vector<std::string>{"at 0.000000", "at 0.000000", "at 0.000000", "at 0.000000", "at 0.000000"}),
              Plays(switcher.FirstAnimator, PieceStateSwitcher::kFirstState))
        << "the first animator plays its state from the start both to run and to stop";
    EXPECT_EQ((std::vector<std::string>{"at 0.000000", "at 0.000000"}), Plays(switcher.SecondAnimator, PieceStateSwitcher::kSecondState))
        << "the second only to run";
    EXPECT_EQ(3, m_Stops[switcher.FirstAnimator.Get()]) << "each stop stops both";
    EXPECT_EQ(3, m_Stops[switcher.SecondAnimator.Get()]);
}

TEST_F(PropStatesTest, WithoutASecondAnimatorOnlyTheFirstIsHandledAndADestroyedSwitcherHearsNothing)
{
    PieceStateSwitcher& switcher = MakeSwitcher(false);
    m_Piece->RaiseStateChanged(true, true);
    EXPECT_TRUE(switcher.FirstAnimator->enabled());
    m_Piece->RaiseStateChanged(false, true);
    EXPECT_FALSE(switcher.FirstAnimator->enabled());
    EXPECT_EQ(nullptr, switcher.SecondAnimator);

    Ref<Game::Map::MapUiPiece> marker = switcher.Marker;
    NuvroEngine::Object::DestroyImmediate(&switcher);
    m_Piece->RaiseStateChanged(true, true);
    EXPECT_TRUE(marker->gameObject()->activeSelf()) << "nothing hides the marker any more";
    EXPECT_EQ(2, m_Piece->get_RefreshCount());
}

TEST_F(PropStatesTest, ThePropSpinsExceptInItsEntryStateAndItsSoundSpinsItUp)
{
    SpinningProp& prop = AddInactiveWidget<SpinningProp>("prop");
    prop.animator = prop.gameObject()->AddComponent<NuvroEngine::Animator>();
    prop.SpinTransform = MakeObject("spinner")->transform();
    prop.soundName = System::String::New("Sfx_Whirr");
    EXPECT_FLOAT_EQ(10.0f, prop.SpinSpeed);
    prop.SpinSpeed = 90.0f;
    m_Animators->SetCurrent(prop.animator.Get(), SpinningProp::kEntryState, 0.0f);
    Activate();
    for (int i = 0; i < 5; ++i)
        m_Loop.Frame(kFrame);
    EXPECT_NEAR(0.0f, prop.SpinTransform->localEulerAngles().y, 1e-3f) << "resting in the entry state";

    m_Animators->SetCurrent(prop.animator.Get(), SpinningProp::kSpinState, 0.0f);
    for (int i = 0; i < 5; ++i)
        m_Loop.Frame(kFrame);
    EXPECT_NEAR(45.0f, prop.SpinTransform->localEulerAngles().y, 0.05f) << "90 degrees a second about its up axis";
    EXPECT_NEAR(0.0f, prop.SpinTransform->localEulerAngles().x, 1e-3f);

    prop.PlaySound();
    ASSERT_EQ(1u, m_Sounds.m_Requests.size());
    EXPECT_EQ("Sfx_Whirr", m_Sounds.m_Requests[0].name);
    EXPECT_EQ((std::vector<std::string>{"at -inf"}), Plays(prop.animator, SpinningProp::kSpinState));
    prop.soundName = System::String::New("");
    prop.PlaySound();
    EXPECT_EQ(1u, m_Sounds.m_Requests.size()) << "no sound name, no sound; the spin state plays still";
    EXPECT_EQ(2u, m_Animators->Of(prop.animator.Get()).plays.size());

    prop.Reset();
    EXPECT_NEAR(0.0f, prop.SpinTransform->localEulerAngles().y, 1e-3f);
}
} // namespace
