/*
 * Runs the step's lessons one part at a time. RunPart picks a part's coroutine by index, starts it
 * on the tutorial manager and waits on the handle it keeps in m_PartRoutine, which OnCancelled
 * uses to stop the part. The parts poll their situation here, while the prompts themselves come
 * from the lesson classes they hand over to. The registration at the end makes the fields and
 * virtual methods known to the script runtime by name.
 */
#include "Game/Story/Tutorial/FirstBattleLessons.h"

#include <string>

#include "Game/Core/SceneState/SceneFlowState.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/Map/GameContext.h"
#include "Game/Story/Tutorial/MapToHubLesson.h"
#include "Game/Story/Tutorial/PvpItemLesson.h"
#include "Game/Story/Tutorial/SpecialMoveLessons.h"
#include "Game/Story/Tutorial/TutorialManager.h"
#include "Game/Story/Tutorial/TutorialMapProcedures.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game::Story
{
using ScriptRuntime::Ref;

namespace
{
// Fills the first {0}, then the first {1}; a text without markers comes back unchanged.
// kBadPartText with "FirstBattleLessons" and "4" gives "FirstBattleLessons: no part 4". As {1} is
// sought after the first replacement, a first value that itself held "{1}" would be filled too.
std::string FirstBattleFormat(std::string text, const std::string& first, const std::string& second = std::string())
{
    if (size_t at = text.find("{0}"); at != std::string::npos)
        text.replace(at, 3, first);
    if (size_t at = text.find("{1}"); at != std::string::npos)
        text.replace(at, 3, second);
    return text;
}

// The map's readiness once the scene context is there and no transition runs.
bool FirstBattleMapReady()
{
    // Tested first, so no hold is asked about while the map's parts are missing.
    if (!TutorialMapProcedures::HasMapParts())
        return false;
    // Each character of the zero-terminated order names one hold, and the first that still holds
    // ends the check.
    for (const char* check = TutorialMapProcedures::kMapReadyOrder; *check != '\0'; ++check)
        if (TutorialMapProcedures::IsHolding(*check))
            return false;
    return true;
}
} // namespace

void FirstBattleLessons::ctor()
{
    TutorialStep::ctor();
    // The order must match the cases in RunPart: the key at index i is the one for the part run as
    // case i.
    const char* keys[kPartCount] = {MapToHubLesson::kPartKey, PvpItemLesson::kPartKey, SpecialMeterLesson::kPartKey, SpecialTapLesson::kPartKey};
    Parts = ScriptRuntime::NewArray<Ref<TutorialStepPart>>(kPartCount);
    for (int32_t i = 0; i < kPartCount; ++i)
        (*Parts)[i] = ScriptRuntime::New<TutorialStepPart>(System::String::New(keys[i]));
}

ScriptRuntime::IEnumerator FirstBattleLessons::RunPart(int32_t index)
{
    // Logged before the index is checked, so a bad index leaves this line as well as the error.
    NuvroEngine::Debug::Log(System::String::New(FirstBattleFormat(kPartText, std::to_string(index))));
    Ref<TutorialManager> manager = TutorialManager::Instance();
    ScriptRuntime::IEnumerator part;
    switch (index)
    {
        case 0: part = MapToHubPart(); break;
        case 1: part = PvpItemPart(); break;
        case 2: part = SpecialMeterPart(); break;
        case 3: part = SpecialTapPart(); break;
        default:
            NuvroEngine::Debug::LogError(System::String::New(FirstBattleFormat(kBadPartText, "FirstBattleLessons", std::to_string(index))));
            // Ends before anything is started, so m_PartRoutine keeps its value.
            co_return;
    }
    // Stored before the wait, so that a cancel during it finds the part to stop.
    m_PartRoutine = manager->StartCoroutine(std::move(part));
    co_yield m_PartRoutine;
    m_PartRoutine = nullptr;
}

void FirstBattleLessons::OnCancelled()
{
    Ref<TutorialManager> manager = TutorialManager::Instance();
    // The handle is null when no part is running, and the manager may already be gone.
    if (m_PartRoutine != nullptr && NuvroEngine::Object::op_Implicit(manager.Get()))
        manager->StopCoroutine(m_PartRoutine);
    m_PartRoutine = nullptr;
}

void FirstBattleLessons::OnFinished()
{
    NuvroEngine::Debug::Log(System::String::New(kFinishedText));
}

ScriptRuntime::IEnumerator FirstBattleLessons::MapToHubPart()
{
    NuvroEngine::Debug::Log(System::String::New(MapToHubLesson::kStartText));
    // Either object ends the wait: with the hub already there, as when the step resumes in it, the
    // map phase below is skipped.
    while (!NuvroEngine::Object::op_Implicit(Game::Map::GameContext::Instance().Get()) && !MapToHubLesson::HubExists())
        co_yield nullptr;
    if (!MapToHubLesson::HubExists())
    {
        // No transition-finished notice reaches the game: the transition's end is its
        // state going back.
        if (Game::Core::ISceneFlowState::Current().IsTransitioning())
        {
            while (Game::Core::ISceneFlowState::Current().IsTransitioning())
                co_yield nullptr;
            // One frame more after a transition that was seen running; without one the readiness
            // test starts at once.
            co_yield nullptr;
        }
        while (!FirstBattleMapReady())
            co_yield nullptr;
        co_yield MapToHubLesson::RunMapPhase(HubButtonOffset);
        // The map phase can end before the hub exists, so its arrival is awaited separately.
        while (!MapToHubLesson::HubExists())
            co_yield nullptr;
    }
    // Reached by both ways in; an existing hub is not enough, the loader must report its scene
    // ready too.
    while (!Game::FrontEnd::SceneLoader::SceneReady())
        co_yield nullptr;
    co_yield MapToHubLesson::RunHubPhase(GateOffset);
}

ScriptRuntime::IEnumerator FirstBattleLessons::PvpItemPart()
{
    NuvroEngine::Debug::Log(System::String::New(PvpItemLesson::kStartText));
    while (!PvpItemLesson::IsSituation())
        co_yield nullptr;
    // The sequence starts one frame after the situation is seen, and the situation is not tested
    // again.
    co_yield nullptr;
    co_yield PvpItemLesson::RunSequence(false);
}

ScriptRuntime::IEnumerator FirstBattleLessons::SpecialMeterPart()
{
    NuvroEngine::Debug::Log(System::String::New(kMeterText));
    while (!SpecialMeterLesson::IsSituation())
        co_yield nullptr;
    co_yield SpecialMeterLesson::RunSequence(false);
}

ScriptRuntime::IEnumerator FirstBattleLessons::SpecialTapPart()
{
    NuvroEngine::Debug::Log(System::String::New(kTapText));
    while (!SpecialTapLesson::IsSituation())
        co_yield nullptr;
    NuvroEngine::Debug::Log(System::String::New(kTapReadyText));
    co_yield SpecialTapLesson::RunSequence();
}
} // namespace Game::Story

NUVRO_SCRIPT_CLASS(Game::Story::FirstBattleLessons, Game::Story::TutorialStep, "Game.Story.dll", "Game.Story", "FirstBattleLessons")
{
    using Game::Story::FirstBattleLessons;
    c.Field("HubButtonOffset", &FirstBattleLessons::HubButtonOffset);
    c.Field("GateOffset", &FirstBattleLessons::GateOffset);
    c.Field("UnusedA", &FirstBattleLessons::UnusedA);
    c.Field("UnusedB", &FirstBattleLessons::UnusedB);
    // Registered under a name that differs from the member's own; the other names here are the
    // same on both sides.
    c.Field("partRoutine", &FirstBattleLessons::m_PartRoutine);
    c.Method("CanStart", &FirstBattleLessons::CanStart).Virtual();
    c.Method("RunPart", &FirstBattleLessons::RunPart).Virtual();
    c.Method("OnFinished", &FirstBattleLessons::OnFinished).Virtual();
    c.Method("OnCancelled", &FirstBattleLessons::OnCancelled).Virtual();
}
