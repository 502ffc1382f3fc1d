#pragma once
// Test support: the district map's scene on the real player loop. Every static of the
// map's classes starts and ends empty, the localization service reads a small table,
// animators are fake engine objects over the animation module's test calls, resources
// come from an empty test table, and game objects made through Make are destroyed at the
// end.

#include <memory>
#include <string>
#include <vector>

#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Core/Services/SoundPlayer.h"
#include "Game/Core/Services/TestResourceTable.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/GameHud.h"
#include "Game/Map/TestMapScene.h"
#include "Game/Map/TicketHuntController.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/AnimationModule/TestAnimatorCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace Game::Map
{
// The player's map progress whose clock writes also reach the player data as the game's
// source writes them: the day, the time of day and the district days as its counters.
class PlayerClockProgress : public TestMapPlayerProgress
{
public:
    void SetCycleValues(const MapClockRecord& clock) override
    {
        TestMapPlayerProgress::SetCycleValues(clock);
        ScriptRuntime::Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
        player->set_DayIndex(clock.day);
        player->set_TimeOfDay(clock.timeOfDay);
        for (const auto& [district, days] : clock.districtDays)
            player->SetStat(district, days);
    }
};

class MapSceneTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        RegisterQuaternionInternalCalls();
        RegisterRandomInternalCalls();
        ResetMapStatics();
        m_Host.AddTable("EN", "Common",
                        "<texts><entry key='map_badge_none'>No games</entry><entry key='map_badge_one'>One game</entry>"
                        "<entry key='map_badge_many'>Games</entry><entry key='daily_reward_day'>Day {0}</entry></texts>");
        m_Host.AddTable("EN", "Battle", "<texts/>");
        m_Host.Install();
        m_Animators = std::make_unique<NuvroEngine::TestAnimatorCalls>();
        // An empty resource table, over which the player data the enabled hub listens to
        // makes itself of the defaults (no game settings).
        Game::Core::TestResourceTable::Install();
    }
    void TearDown() override
    {
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (NuvroEngine::Object::op_Implicit(it->Get()))
                NuvroEngine::Object::DestroyImmediate(it->Get());
        m_Made.clear();
        m_KeptAnimators.clear();
        ResetMapStatics();
        Game::Figures::PlayerData::ResetStatics();
        Game::Core::TestResourceTable::Clear();
        // A sound player made for a one-shot sound is installed by a raw pointer that would
        // outlive the run.
        Game::Core::SoundPlayer::ResetStatics();
        m_Animators.reset();
        Game::Core::LocalizationService::SetHost(nullptr);
        ScriptLoopTest::TearDown();
    }
    static void ResetMapStatics()
    {
        GameContext::ResetStatics();
        GameEvents::ResetStatics();
        DayPhaseController::ResetStatics();
        GameHud::ResetStatics();
        TicketHuntController::ResetStatics();
        MapLocation::ResetStatics();
        Tweening::TweenHost::Reset();
    }

    ScriptRuntime::Ref<NuvroEngine::GameObject> Make(const std::string& name, ScriptRuntime::Ref<NuvroEngine::GameObject> parent = nullptr)
    {
        ScriptRuntime::Ref<NuvroEngine::GameObject> made = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        if (parent != nullptr)
            made->transform()->SetParent(parent->transform(), false);
        m_Made.push_back(made);
        return made;
    }
    // A fake animator whose layer 0 is in the state.
    ScriptRuntime::Ref<NuvroEngine::Animator> AnimatorIn(const std::string& state, float normalizedTime = 0.0f)
    {
        ScriptRuntime::Ref<NuvroEngine::Animator> animator = NuvroEngine::NewFakeEngineObject<NuvroEngine::Animator>();
        m_Animators->SetCurrent(animator.Get(), state, normalizedTime);
        // Kept to the end, so that no later object takes its address and its record.
        m_KeptAnimators.push_back(animator);
        return animator;
    }
    const std::vector<NuvroEngine::TestAnimatorCalls::PlayCall>& PlaysOf(const ScriptRuntime::Ref<NuvroEngine::Animator>& animator)
    {
        return m_Animators->Of(animator.Get()).plays;
    }
    // The map screen's hub on an inactive screen, with the two badge texts it writes; the
    // caller sets what else the hub needs and activates the screen, which starts it.
    ScriptRuntime::Ref<TestGameEvents> MakeInactiveHub()
    {
        ScriptRuntime::Ref<NuvroEngine::GameObject> screen = Make("Map Screen");
        screen->SetActive(false);
        ScriptRuntime::Ref<TestGameEvents> hub = screen->AddComponent<TestGameEvents>();
        hub->BadgeText = Make("Hub Badge", screen)->AddComponent<RichText::RecordingRichText>();
        hub->BadgeLabel = Make("Hub Label", screen)->AddComponent<RichText::RecordingRichText>();
        return hub;
    }
    // The scene context, stored as the current one.
    ScriptRuntime::Ref<GameContext> MakeContext()
    {
        ScriptRuntime::Ref<GameContext> context = Make("Scene Context")->AddComponent<GameContext>();
        GameContext::SetInstance(context);
        return context;
    }

    Game::Core::TestLocalizationHost m_Host;
    std::unique_ptr<NuvroEngine::TestAnimatorCalls> m_Animators;
    std::vector<ScriptRuntime::Ref<NuvroEngine::GameObject>> m_Made;
    std::vector<ScriptRuntime::Ref<NuvroEngine::Animator>> m_KeptAnimators;
};
} // namespace Game::Map
