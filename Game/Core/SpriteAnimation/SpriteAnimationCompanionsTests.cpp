// The companion behaviours on the real player loop: cullers spread over ten frames that
// switch a component off while no corner of its clip is in the camera's view, the
// starter's queued animation, and variations of a base animation drawn from the seeded
// engine generator after the first loops.

#include "Game/Core/SpriteAnimation/SpriteAnimationCompanions.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Game/Core/SpriteAnimation/SpriteAnimationTestSupport.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/TestCameraCalls.h"

namespace
{
using Game::Core::SpriteAnimationCuller;
using Game::Core::SpriteAnimationPlayer;
using Game::Core::SpriteAnimationVariations;
using NuvroEngine::Rect;
using ScriptRuntime::Ref;

class SpriteAnimationCompanionsTest : public Game::Core::SpriteAnimationLoopTest
{
protected:
    void SetUp() override
    {
        SpriteAnimationLoopTest::SetUp();
        SpriteAnimationCuller::ResetStatics();
        RegisterRandomInternalCalls();
    }
    void TearDown() override
    {
        m_Camera.reset();
        m_Player = nullptr;
        SpriteAnimationCuller::ResetStatics();
        SpriteAnimationLoopTest::TearDown();
    }
    // Variations of "idle" (looping, two frames of 0.1 s) on a new player.
    Ref<SpriteAnimationVariations> MakeVariations(float chance, int32_t minLoops, std::vector<std::string> names)
    {
        Ref<SpriteAnimationVariations> variations;
        m_Player = MakePlayer({{"idle", 2, true}, {"blink", 2}, {"wave", 2}, {"nod", 2}, {"walk", 2, true}}, [&](Ref<SpriteAnimationPlayer> player) {
            variations = player->gameObject()->AddComponent<SpriteAnimationVariations>();
            variations->BaseName = "idle";
            variations->VariationNames = names;
            variations->Chance = chance;
            variations->MinLoops = minLoops;
        });
        m_Loop.Frame(0.0);
        m_State->Play();
        return variations;
    }
    // Steps frames of 0.1 s and notes each change of the current entry with the loop
    // count of the base at that moment.
    std::vector<std::string> Run(int frames)
    {
        std::vector<std::string> shown;
        for (int i = 0; i < frames; ++i)
        {
            m_Loop.Frame(0.1);
            if (shown.empty() || shown.back() != Current(m_Player))
                shown.push_back(Current(m_Player));
        }
        return shown;
    }

    static void CountLoop(Ref<Game::Core::SpriteAnimationEntry>) { ++s_Loops; }

    static inline int32_t s_Loops = 0;
    std::optional<NuvroEngine::TestCameraCalls> m_Camera;
    Ref<SpriteAnimationPlayer> m_Player;
};

TEST_F(SpriteAnimationCompanionsTest, CullersTakeTheTenSlotsInTurn)
{
    Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("scenery"));
    m_Objects.push_back(host);
    host->SetActive(false);
    std::vector<int32_t> slots;
    for (int i = 0; i < 12; ++i)
    {
        Ref<SpriteAnimationCuller> culler = host->AddComponent<SpriteAnimationCuller>();
        culler->Awake();
        slots.push_back(culler->Slot);
    }
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1}), slots);
}

TEST_F(SpriteAnimationCompanionsTest, AClipIsCulledWhenNoCornerIsInViewEvenWhenItCoversTheView)
{
    // The clip spans 2 x 1 units centred on the origin.
    m_Camera.emplace(Rect{-0.5f, -0.25f, 1.0f, 0.5f});
    Ref<Game::Core::TestPartsAnimationState> state = MakeState();
    state->set_Asset(MakeAsset("tree", {{1, "body"}}, 2, 200, 100));
    Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("culler"));
    m_Objects.push_back(host);
    host->SetActive(false);
    Ref<SpriteAnimationCuller> culler = host->AddComponent<SpriteAnimationCuller>();
    culler->State = state;
    host->SetActive(true);
    for (int i = 0; i < 10; ++i)
        m_Loop.Frame(0.1);
    EXPECT_FALSE(state->enabled()) << "the view lies inside the clip, between its corners";
    EXPECT_EQ(4, m_Camera->Conversions()) << "four corners on one frame of ten";

    m_Camera->SetWorld(Rect{0.9f, 0.4f, 1.0f, 1.0f});
    for (int i = 0; i < 10; ++i)
        m_Loop.Frame(0.1);
    EXPECT_TRUE(state->enabled()) << "one corner back in view";
    EXPECT_EQ(6, m_Camera->Conversions()) << "the second corner, the first in view, ends the test";
}

TEST_F(SpriteAnimationCompanionsTest, TheStarterQueuesItsAnimation)
{
    m_Player = MakePlayer({{"jump", 2}, {"land", 2}}, [](Ref<SpriteAnimationPlayer> player) {
        player->gameObject()->AddComponent<Game::Core::SpriteAnimationStarter>()->AnimationName = "land";
    });
    m_Loop.Frame(0.0);
    ASSERT_EQ(1u, m_Player->Queue().size());
    EXPECT_EQ("land", m_Player->Queue()[0]->Name);
    m_State->Play();
    EXPECT_EQ((std::vector<std::string>{"jump", "land"}), Run(3));
}

TEST_F(SpriteAnimationCompanionsTest, NoVariationBeforeMinLoopsThenOneDrawnFromTheSeededGenerator)
{
    struct Case
    {
        int32_t seed;
        float chance;
    };
    for (const Case& c : {Case{3, 0.25f}, Case{11, 0.25f}, Case{5, 1.0f}, Case{8, 1.0f}})
    {
        // The loop of the base at which a variation starts, and which, from the same
        // draws the behaviour makes: a value per qualifying loop, then an index.
        const std::vector<std::string> names{"blink", "wave", "nod"};
        NuvroEngine::Random::InitState(c.seed);
        int32_t expectedLoop = 3;
        while (NuvroEngine::Random::value() > c.chance)
            ++expectedLoop;
        const std::string expectedName = names[static_cast<size_t>(NuvroEngine::Random::Range(0, 3))];
        ASSERT_LT(expectedLoop, 12) << c.seed;

        Ref<SpriteAnimationVariations> variations = MakeVariations(c.chance, 2, names);
        NuvroEngine::Random::InitState(c.seed);
        int32_t loops = 0;
        m_Player->add_Looped(SpriteAnimationPlayer::LoopedHandler(&CountLoop));
        s_Loops = 0;
        std::string started;
        for (int frame = 0; frame < 30 && started.empty(); ++frame)
        {
            m_Loop.Frame(0.1);
            if (Current(m_Player) != "idle")
            {
                started = Current(m_Player);
                loops = s_Loops;
            }
        }
        EXPECT_EQ(expectedLoop, loops) << c.seed;
        EXPECT_EQ(expectedName, started) << c.seed;
        // The variation completes and the base comes back, counting its loops afresh.
        EXPECT_EQ("idle", Run(3).back()) << c.seed;
        EXPECT_EQ(0, variations->LoopCount);
        EXPECT_EQ(nullptr, variations->PlayingEntry.Get());
        // This case's figure would go on drawing from the generator during the next.
        NuvroEngine::Object::DestroyImmediate(m_Player->gameObject().Get());
    }
}

TEST_F(SpriteAnimationCompanionsTest, AnotherPlayDuringAVariationEndsTheWatchWithoutTheBase)
{
    Ref<SpriteAnimationVariations> variations = MakeVariations(1.0f, 0, {"blink"});
    Run(2);
    ASSERT_EQ("blink", Current(m_Player));
    m_Player->Play("walk");
    EXPECT_EQ((std::vector<std::string>{"walk"}), Run(5));
    EXPECT_FALSE(variations->OnBase);
}

TEST_F(SpriteAnimationCompanionsTest, AVariationPlayingWhenTheFigureIsSwitchedBackOnIsWatchedAgain)
{
    Ref<SpriteAnimationVariations> variations = MakeVariations(1.0f, 0, {"blink"});
    Run(2);
    ASSERT_EQ("blink", Current(m_Player));
    variations->PlayingEntry = nullptr;
    // Switching the figure off stops the watch; switching it on starts it again.
    m_Player->gameObject()->SetActive(false);
    m_Loop.Frame(0.1);
    m_Player->gameObject()->SetActive(true);
    EXPECT_NE(nullptr, variations->PlayingEntry.Get()) << "the watch starts again";
    EXPECT_EQ((std::vector<std::string>{"blink", "idle"}), Run(3)) << "the variation completes and the base comes back";
}

TEST_F(SpriteAnimationCompanionsTest, VariationsOnlyFollowTheBaseAnimation)
{
    Ref<SpriteAnimationVariations> variations = MakeVariations(1.0f, 0, {"blink"});
    m_Player->Play("walk");
    EXPECT_EQ((std::vector<std::string>{"walk"}), Run(6)) << "loops of another animation start no variation";
    variations->Reset();
    EXPECT_FLOAT_EQ(0.25f, variations->Chance);
    EXPECT_TRUE(variations->VariationNames.empty());
}
} // namespace
