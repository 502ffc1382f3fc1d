#pragma once
// Test support: the code-built battle scene with the real battle manager, whose start
// builds the battle on the first frame from the scene's default teams (or the set-up a
// test puts in place). Every record gets a definition of its own whose figure prefab the
// test resources hold; side two's player is recorded by mode instead of made; what the
// start spawns is destroyed with the scene. Tests play the intro camera's cues and their own
// moments on a timeline of 60 frames a second.

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Game/Battle/BattleVisualsTestSupport.h"
#include "Game/Battle/RecordingBattleEvents.h"
#include "Game/Battle/SidePlayer.h"
#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/Services/TestResourceTable.h"
#include "Game/Figures/FigureDefinition.h"
#include "Game/Figures/PlayerData.h"
#include "Runtime/SceneManager/Bindings/SceneBindings.h"

namespace BattleStartTestSupport
{
// The modes side two's player was asked for.
inline std::vector<int32_t>& SidePlayerModes()
{
    static std::vector<int32_t> modes;
    return modes;
}
inline ScriptRuntime::Ref<Game::Battle::SidePlayer> RecordSidePlayerMode(NuvroEngine::GameObject&, int32_t mode)
{
    SidePlayerModes().push_back(mode);
    return nullptr;
}

} // namespace BattleStartTestSupport

class BattleStartTest : public BattleVisualsTest
{
protected:
    void SetUp() override
    {
        BattleVisualsTest::SetUp();
        Game::Core::TestResourceTable::Install();
        RegisterSceneInternalCalls();
        Game::Figures::PlayerData::SetInstance(ScriptRuntime::New<Game::Figures::PlayerData>());
        Game::Battle::SidePlayer::InstallMaker(&BattleStartTestSupport::RecordSidePlayerMode);
        BattleStartTestSupport::SidePlayerModes().clear();
        m_ArrangeByHand = false;
        // The scene is not the process's first: its test values stay out of the battle.
        if (!m_OpenedFirst)
            Step(0.1);
    }
    void TearDown() override
    {
        Game::Battle::SidePlayer::InstallMaker(nullptr);
        BattleStartTestSupport::SidePlayerModes().clear();
        // What the start spawned lives in the scene, outside the objects the test made.
        if (m_Battle != nullptr)
        {
            std::vector<ScriptRuntime::Ref<Game::Battle::BattleFigure>> spawned{m_Battle->m_FirstFigure, m_Battle->m_SecondFigure};
            for (const auto& bench : {m_Battle->m_FirstBench, m_Battle->m_SecondBench})
                if (bench != nullptr)
                    for (const ScriptRuntime::Ref<Game::Battle::BattleFigure>& figure : *bench.Get())
                        spawned.push_back(figure);
            for (const ScriptRuntime::Ref<Game::Battle::BattleFigure>& figure : spawned)
                if (figure != nullptr && NuvroEngine::Object::op_Implicit(figure.Get()))
                    m_Made.push_back(figure->gameObject());
        }
        // The placed arenas carry a panel, as the session widgets do.
        // The found list is held here: a range over the result straight would outlive it.
        const auto panels = NuvroEngine::Object::FindObjectsOfType<Game::Battle::RecordingPanel>();
        for (const ScriptRuntime::Ref<Game::Battle::RecordingPanel>& placed : *panels.Get())
            if (placed != nullptr)
                m_Made.push_back(placed->gameObject());
        m_Setup = nullptr;
        m_Label = nullptr;
        m_Events = nullptr;
        m_Prefabs.clear();
        Game::Figures::PlayerData::SetInstance(nullptr);
        Game::Core::TestResourceTable::Clear();
        BattleVisualsTest::TearDown();
    }

    // The scene with the real manager and the scene's default teams; every record gets a
    // definition of its own whose prefab the resources hold.
    void Build(int32_t firstSize = 1, int32_t secondSize = 1)
    {
        BuildVisualBattle(firstSize, secondSize);
        m_Label = Made("opponentNameLabel")->AddComponent<RichText::RecordingRichText>();
        m_Battle->m_OpponentNameLabel = m_Label;
        m_Battle->m_SessionWidgetA = AddSceneScript<Game::Battle::RecordingPanel>("sessionWidgetA");
        m_Battle->m_SessionWidgetB = AddSceneScript<Game::Battle::RecordingPanel>("sessionWidgetB");
        for (const ScriptRuntime::Ref<Game::Battle::BattleCamera>& camera : {m_Battle->m_FirstCamera, m_Battle->m_SecondCamera})
        {
            camera->m_SplitView = m_Battle->m_SplitView;
            camera->m_Rig = Made(camera == m_Battle->m_FirstCamera ? "firstRig" : "secondRig")->transform();
            camera->m_ViewCamera->transform()->SetParent(camera->m_Rig, false);
        }
        m_Battle->m_FirstCamera->m_AnimatorHelper = m_Battle->m_FirstCamera->gameObject()->AddComponent<Game::Core::AnimatorHelper>();
        for (const auto& team : {m_Battle->m_DefaultFirstTeam, m_Battle->m_DefaultSecondTeam})
            for (int32_t i = 0; team != nullptr && i < team->Count(); ++i)
                GiveDefinition(At(team, i), "Figure" + std::to_string(At(team, i)->Uid));
        m_Events = ScriptRuntime::New<Game::Battle::RecordingBattleEvents>();
        m_Battle->add_BattleStarting(Game::Battle::BattleEvent<>::Handler(m_Events, &Game::Battle::RecordingBattleEvents::OnEvent));
    }
    // One step of a timeline: at the time (seconds from the battle scene's first frame) the
    // action runs.
    struct Moment
    {
        double at;
        std::function<void()> action;
    };
    // The intro as the intro camera plays it: the reveal, the count from 3, the banner and
    // the hand-over, after side one's entrance.
    std::vector<Moment> Intro()
    {
        using Game::Battle::BattleManager;
        return {{3.8, [this] { Cue(BattleManager::kRevealCue, 30); }},  {4.4, [this] { Cue(BattleManager::kCountdownCue, 3); }},
                {4.8, [this] { Cue(BattleManager::kCountdownCue, 2); }}, {5.2, [this] { Cue(BattleManager::kCountdownCue, 1); }},
                {5.6, [this] { Cue(BattleManager::kStartCue); }},        {6.0, [this] { Cue(BattleManager::kHandOverCue); }}};
    }
    // A cue of the intro camera's animation, as its animator helper hands it on.
    void Cue(const char* name, int32_t parameter = 0)
    {
        ScriptRuntime::Ref<NuvroEngine::AnimationEvent> cue = ScriptRuntime::New<NuvroEngine::AnimationEvent>();
        cue->set_stringParameter(Text(name));
        cue->set_intParameter(parameter);
        m_Battle->m_FirstCamera->m_AnimatorHelper->ForwardEvent(cue);
    }
    // Plays the timeline at 60 frames a second up to the end time; gives how many of its
    // moments came.
    size_t PlayTimeline(std::vector<Moment> timeline, double end)
    {
        std::stable_sort(timeline.begin(), timeline.end(), [](const Moment& a, const Moment& b) { return a.at < b.at; });
        size_t next = 0;
        for (double now = 0.0; now < end; now += 1.0 / 60.0)
        {
            while (next < timeline.size() && timeline[next].at <= now)
                timeline[next++].action();
            Step(1.0 / 60.0);
        }
        return next;
    }
    static std::vector<Moment> Join(std::vector<Moment> a, const std::vector<Moment>& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
    // A set-up of the kind that the battle reads, made current.
    ScriptRuntime::Ref<Game::Battle::BattleSetup> UseSetup(int32_t kind, int32_t mode = 0)
    {
        m_Setup = ScriptRuntime::New<Game::Battle::BattleSetup>(kind);
        m_Setup->m_Mode = mode;
        // The set-up's teams are the test's to give.
        m_Setup->m_SecondTeam = nullptr;
        Game::Battle::BattleManager::SetCurrentSetup(m_Setup);
        return m_Setup;
    }
    void GiveDefinition(const ScriptRuntime::Ref<Game::Figures::FigureStats>& record, const std::string& name)
    {
        record->Definition = NuvroEngine::ScriptableObject::CreateInstance<Game::Figures::FigureDefinition>();
        record->Definition->Name = Text(name);
        record->Definition->BattlePrefabName = Text("Battle/Figures/" + name + ".prefab");
        record->HealthExtra = kFullHealth;
        record->CurrentHealth = kFullHealth;
        GivePrefab(name);
    }
    // A figure prefab of the name at its path in the resources, made once.
    void GivePrefab(const std::string& name)
    {
        if (m_Prefabs.insert(name).second)
        {
            GameObjectRef prefab = Made(name.c_str());
            prefab->SetActive(false);
            ScriptRuntime::Ref<Game::Battle::BattleFigure> figure = prefab->AddComponent<Game::Battle::BattleFigure>();
            figure->m_Animator = Made("model", prefab)->AddComponent<NuvroEngine::Animator>();
            Game::Core::TestResourceTable::AddObject("Battle/Figures/" + name + ".prefab", prefab);
        }
    }
    // A team of records with serials from firstUid, each with its own definition.
    Game::Battle::BattleSetup::TeamList Team(int32_t size, int32_t firstUid)
    {
        auto team = ScriptRuntime::New<System::Collections::Generic::List<ScriptRuntime::Ref<Game::Figures::FigureStats>>>();
        for (int32_t i = 0; i < size; ++i)
        {
            ScriptRuntime::Ref<Game::Figures::FigureStats> record = ScriptRuntime::New<Game::Figures::FigureStats>(firstUid + i);
            GiveDefinition(record, "Figure" + std::to_string(firstUid + i));
            team->Add(record);
        }
        return team;
    }
    static std::vector<int32_t> Uids(const Game::Battle::BattleSetup::TeamList& team)
    {
        std::vector<int32_t> uids;
        for (const ScriptRuntime::Ref<Game::Figures::FigureStats>& record : *team.Get())
            uids.push_back(record->Uid);
        return uids;
    }
    // How often the intro began (it raises BattleStarting first).
    int Starting() const { return static_cast<int>(std::count(m_Events->m_Log.begin(), m_Events->m_Log.end(), "event")); }
    static ScriptRuntime::Ref<Game::Figures::FigureStats> At(const Game::Battle::BattleSetup::TeamList& team, int32_t index) { return (*team.Get())[index]; }
    static bool ActiveSelf(const ScriptRuntime::Ref<NuvroEngine::Component>& component) { return component->gameObject()->activeSelf(); }

    bool m_OpenedFirst = false;
    ScriptRuntime::Ref<Game::Battle::BattleSetup> m_Setup;
    ScriptRuntime::Ref<RichText::RecordingRichText> m_Label;
    std::set<std::string> m_Prefabs;
    ScriptRuntime::Ref<Game::Battle::RecordingBattleEvents> m_Events;
};
