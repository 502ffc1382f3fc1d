// The battle visuals' area refuses a bundle whose controllers lack a state the battle plays
// or whose effect list lacks an effect the figures spawn; the default bundle holds the
// figure, popup and effect prefabs with their parts and controllers.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Game/Battle/BattleFigure.h"
#include "Game/Battle/BattleVisualTexts.h"
#include "Game/Battle/DamagePopup.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "Tools/NuvroPack/GameContent/DefaultBundleTestFixture.h"
#include "Tools/NuvroPack/GameContent/RecordingContentWriter.h"

// The area's entry, as the list of areas declares it.
void WriteBattleVisualsContent(GameContentWriter& writer);

namespace
{
using ScriptRuntime::Ref;

std::string VisualsManifest(const std::string& figureStates, const std::vector<std::string>& effects)
{
    std::string text = "battle-visuals.figure-prefab = Battle/Figures/Sample\nbattle-visuals.popup-prefab = Battle/DamagePopup\n"
                       "battle-visuals.figure-controller = C/Figure\nbattle-visuals.camera-controller = C/Camera\n"
                       "battle-visuals.popup-controller = C/Popup\nbattle-visuals.camera-state = HitMinor 0.3\n"
                       "battle-visuals.popup-state = Popup 0.5\nbattle-visuals.popup-state = PopupHit 0.5\n";
    std::istringstream states(figureStates);
    for (std::string state; std::getline(states, state, ',');)
        text += "battle-visuals.figure-state = " + state + "\n";
    for (const std::string& effect : effects)
        text += "battle-visuals.effect-prefab = " + effect + "\n";
    return text;
}

TEST(BattleVisualsContent, ControllersMustHoldThePlayedStates)
{
    ScriptRuntime::InitializeDomain("Battle visuals content tests");
    const struct
    {
        const char* what;
        const char* states;
        const char* failure; // empty: none
    } cases[] = {
        {"every played state", "HitMinor 0.4,HitMajor 0.5,Knockout 1,Recover 0.5", ""},
        {"no knock-out", "HitMinor 0.4,HitMajor 0.5,Recover 0.5", "the battle plays the state Knockout, which battle-visuals.figure-state does not list"},
        {"seconds that are no number", "HitMinor soon,HitMajor 0.5,Knockout 1,Recover 0.5", "\"HitMinor soon\" is not \"<name> <seconds> [<next state>]\""},
    };
    for (const auto& c : cases)
    {
        RecordingContentWriter writer;
        std::string error;
        ASSERT_TRUE(writer.m_Manifest.Parse(VisualsManifest(c.states, {"Battle/Effects/HitMinor"}), error)) << error;
        WriteBattleVisualsContent(writer);
        EXPECT_TRUE(writer.m_Manifest.Errors().empty()) << c.what;
        EXPECT_TRUE(writer.m_Manifest.UnreadKeys().empty()) << c.what << ": every key is read, also when the area stops";
        if (std::string(c.failure).empty())
        {
            EXPECT_TRUE(writer.m_Failures.empty()) << c.what;
            EXPECT_EQ(std::vector<std::string>{"C/Figure"}, writer.m_ControllerPaths) << "the recording writer makes no controller, so the area stops";
            continue;
        }
        ASSERT_EQ(1u, writer.m_Failures.size()) << c.what;
        EXPECT_NE(std::string::npos, writer.m_Failures[0].find(c.failure)) << writer.m_Failures[0];
        EXPECT_TRUE(writer.m_ControllerPaths.empty()) << c.what;
    }
    ScriptRuntime::Shutdown();
}

class BattleVisualsBundleTest : public DefaultBundleTest
{
protected:
    void ResetGameStatics() override { Game::Core::ObjectPool::ResetStatics(); }
    template<typename T>
    static Ref<T> Loaded(const char* path)
    {
        Ref<NuvroEngine::GameObject> prefab = NuvroEngine::Resources::Load<NuvroEngine::GameObject>(System::String::New(path));
        return prefab == nullptr ? nullptr : prefab->GetComponent<T>();
    }
};

TEST_F(BattleVisualsBundleTest, TheFigureThePopupAndTheEffectsLoadWithTheirParts)
{
    Ref<Game::Battle::BattleFigure> figure = Loaded<Game::Battle::BattleFigure>("Battle/Figures/Sample");
    ASSERT_NE(nullptr, figure);
    for (const Ref<NuvroEngine::Animator>* part : {&figure->m_Animator, &figure->m_ExtraAnimator, &figure->m_FourthAnimator, &figure->m_ThirdAnimator})
    {
        ASSERT_NE(nullptr, *part);
        EXPECT_NE(nullptr, (*part)->runtimeAnimatorController());
    }
    EXPECT_NE(nullptr, figure->m_AnimatorHelper);
    ASSERT_NE(nullptr, figure->m_ModelRoot);
    EXPECT_NE(nullptr, figure->m_ModelRoot->Find(System::String::New(Game::Battle::VisualTexts::kCameraAnchorName)));

    Ref<Game::Battle::DamagePopup> popup = Loaded<Game::Battle::DamagePopup>(Game::Battle::VisualTexts::kDamagePopupPath);
    ASSERT_NE(nullptr, popup);
    EXPECT_NE(nullptr, popup->m_MainText);
    EXPECT_NE(nullptr, popup->m_PhraseText);
    EXPECT_NE(nullptr, popup->m_ExtraAnimator);
    EXPECT_EQ(3.0f, popup->m_ShowTime);

    for (const char* effect : {Game::Battle::VisualTexts::kMinorHitEffectPath, Game::Battle::VisualTexts::kAvoidEffectPath})
    {
        Ref<Game::Battle::PooledEffectAnimator> animator = Loaded<Game::Battle::PooledEffectAnimator>(effect);
        ASSERT_NE(nullptr, animator) << effect;
        EXPECT_NE(nullptr, animator->m_AnimatorHelper) << effect;
    }
}
} // namespace
