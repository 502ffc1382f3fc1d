/*
 * Picks the tutorial step that fits the active scene and the player's unlocks, and runs its parts
 * one after another as coroutines. Scene changes only record the scene and cancel a step that does
 * not belong there; the search for a new step is set off by Start, an added unlock or a data
 * reset. At most one step is current, and CurrentStep together with the two coroutine handles
 * describes it, so starting, finishing and cancelling must keep the three in agreement. Each
 * finished part is saved under its own key, which lets an interrupted step go on where it stopped.
 */
#include "Game/Story/Tutorial/TutorialManager.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Battle/BattleManager.h"
#include "Game/Battle/BattleSetup.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/Online/Screen/PvpBattleScreen.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Resources.h"

namespace Game::Story
{
using ScriptRuntime::Ref;

namespace
{
// Not held: the manager clears it when it goes, a restart forgets it.
TutorialManager* s_TutorialManager = nullptr;
// The runtime generation in which the pointer above was set. After a restart the numbers differ,
// and Instance drops the pointer without touching the object behind it.
uint64_t s_TutorialGeneration = 0;

// Also takes a null or destroyed step, for which the log gets a fixed text.
std::string StepName(const Ref<TutorialStep>& step)
{
    return NuvroEngine::Object::op_Implicit(step.Get()) ? System::String::Utf8Of(step->name()) : std::string(TutorialManager::kNoStepText);
}

// The keys the start check's steps need and whether the player holds each, found in one
// pass over the player's unlock keys for all the steps instead of one pass per needed key
// (every added unlock runs the check). The needed keys sit in a small open-addressed table
// of views into the steps' own entries (a negated entry's key without its markers is kept
// here). A key not listed is asked of the player data.
class NeededUnlocks final : public TutorialStep::UnlockLookup
{
public:
    // Must be called for all steps before the first Read, which fixes the table. The keys are
    // views into the steps' strings, so the steps' requirement lists must not change while this
    // object is in use.
    void Need(const Ref<TutorialStep>& step)
    {
        for (int64_t i = 0; step->RequiredUnlocks.Get() != nullptr && i < step->RequiredUnlocks->Length(); ++i)
            if (const Ref<System::String>& entry = (*step->RequiredUnlocks)[i]; entry.Get() != nullptr)
            {
                if (TutorialStep::IsNegated(entry->View()))
                    m_Keys.push_back(m_Stripped.emplace_back(TutorialStep::RequirementKey(entry->View())));
                else
                    m_Keys.push_back(entry->View());
            }
    }
    // Lays out the table of the needed keys, then makes one pass over the player's keys.
    void Read(const Ref<Game::Figures::PlayerData>& player)
    {
        // The first call builds the table; a later call only refreshes which keys are held, which
        // is what TryStartStep needs after a step has added its unlock.
        m_Player = player;
        if (m_Slots.empty())
        {
            // The size stays a power of two, as IndexOf masks with size - 1, and is at least twice
            // the number of keys: 4 keys fit in 8 slots, 5 keys need 16. With no keys there are
            // still 8 empty slots, so lookups work.
            size_t size = 8;
            while (size < m_Keys.size() * 2)
                size *= 2;
            m_Slots.assign(size, Slot{});
            // A key needed by several steps finds its slot in use and is not entered again.
            for (std::u16string_view key : m_Keys)
                if (Slot& slot = m_Slots[IndexOf(key)]; !slot.used)
                    slot = Slot{key, true, false};
        }
        for (Slot& slot : m_Slots)
            slot.held = false;
        const auto& keys = player->get_UnlockedKeys();
        for (int32_t i = 0; !m_Keys.empty() && keys.Get() != nullptr && i < keys->Count(); ++i)
            if (const System::String* key = (*keys.Get())[i].Get(); key != nullptr)
                if (Slot& slot = m_Slots[IndexOf(key->View())]; slot.used)
                    slot.held = true;
    }
    // Needs a Read first, since there is no table to index before it.
    bool Holds(std::u16string_view key) const override
    {
        if (const Slot& slot = m_Slots[IndexOf(key)]; slot.used)
            return slot.held;
        // One UTF-16 unit takes at most 3 bytes in UTF-8, and a surrogate pair takes 4 for its two
        // units, so the buffer cannot be too small; it is then cut to the length written.
        std::string text(key.size() * 3, '\0');
        text.resize(ScriptRuntime::EncodeUtf8(key.data(), key.size(), text.data()));
        return m_Player->IsUnlocked(text);
    }

private:
    struct Slot
    {
        std::u16string_view key;
        bool used = false;
        bool held = false;
    };
    // The key's slot, or the empty slot where it would go (FNV-1a over the UTF-16 units,
    // linear probing; the table is never more than half full).
    size_t IndexOf(std::u16string_view key) const
    {
        uint64_t hash = 14695981039346656037ull;
        for (char16_t unit : key)
            hash = (hash ^ static_cast<uint64_t>(unit)) * 1099511628211ull;
        const size_t mask = m_Slots.size() - 1;
        // The walk wraps round at the end of the table and is sure to stop, because at least half
        // of the slots are unused.
        for (size_t at = static_cast<size_t>(hash) & mask;; at = (at + 1) & mask)
            if (!m_Slots[at].used || m_Slots[at].key == key)
                return at;
    }

    std::vector<std::u16string_view> m_Keys;
    // A deque, because growing it at the end leaves its strings where they are. In a vector they
    // would move, and the views in m_Keys would dangle.
    std::deque<std::u16string> m_Stripped;
    std::vector<Slot> m_Slots;
    Ref<Game::Figures::PlayerData> m_Player;
};
} // namespace

// Null before Awake has run, after the manager is destroyed, and after a runtime restart.
Ref<TutorialManager> TutorialManager::Instance()
{
    if (s_TutorialGeneration != ScriptRuntime::RuntimeGeneration())
        s_TutorialManager = nullptr;
    return Ref<TutorialManager>(s_TutorialManager);
}

// Forgets the manager only; it is neither destroyed nor unsubscribed.
void TutorialManager::ResetStatics()
{
    s_TutorialManager = nullptr;
}

Ref<TutorialManager::StepArray> TutorialManager::OrderSteps(const Ref<StepArray>& loaded)
{
    std::vector<Ref<TutorialStep>> ordered;
    // Two passes put the replay steps in front and keep the loaded order within each group: A, B
    // (replay), C becomes B, A, C. TryStartStep goes through the array from the front, so a replay
    // step gets the first chance. Null entries are dropped.
    for (bool replay : {true, false})
        for (int64_t i = 0; loaded.Get() != nullptr && i < loaded->Length(); ++i)
            if ((*loaded)[i].Get() != nullptr && (*loaded)[i]->DebugReplay == replay)
                ordered.push_back((*loaded)[i]);
    Ref<StepArray> steps = ScriptRuntime::NewArray<Ref<TutorialStep>>(static_cast<int64_t>(ordered.size()));
    for (size_t i = 0; i < ordered.size(); ++i)
        (*steps)[static_cast<int64_t>(i)] = ordered[i];
    return steps;
}

void TutorialManager::Awake()
{
    // A second manager removes its own object and sets up nothing. Destruction comes later than
    // this call, so Start checks again and OnDestroy goes by the two subscription flags.
    if (Instance() != nullptr && Instance().Get() != this)
    {
        NuvroEngine::Object::Destroy(gameObject().Get());
        return;
    }
    s_TutorialManager = this;
    s_TutorialGeneration = ScriptRuntime::RuntimeGeneration();
    NuvroEngine::Object::DontDestroyOnLoad(gameObject().Get());
    Steps = OrderSteps(NuvroEngine::Resources::LoadAll<TutorialStep>(System::String::New(kStepsFolder)));
    NuvroEngine::SceneManagement::SceneManager::add_activeSceneChanged(
        NuvroEngine::SceneManagement::SceneManager::ActiveSceneChangedHandler(this, &TutorialManager::OnActiveSceneChanged));
    m_SceneSubscribed = true;
}

void TutorialManager::Start()
{
    if (Instance().Get() != this)
        return;
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    player->add_KeyUnlocked(Game::Figures::PlayerData::KeyUnlockedHandler(this, &TutorialManager::OnUnlockAdded));
    player->add_DataReset(Game::Figures::PlayerData::DataResetHandler(this, &TutorialManager::OnDataReset));
    m_Subscribed = true;
    TryStartStep();
}

void TutorialManager::OnDestroy()
{
    // The handlers are built anew from the same object and method, which is what lets them match
    // the ones added. The player data may be gone already at shutdown, hence the check.
    if (m_Subscribed)
        if (Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance())
        {
            player->remove_KeyUnlocked(Game::Figures::PlayerData::KeyUnlockedHandler(this, &TutorialManager::OnUnlockAdded));
            player->remove_DataReset(Game::Figures::PlayerData::DataResetHandler(this, &TutorialManager::OnDataReset));
        }
    m_Subscribed = false;
    if (m_SceneSubscribed)
        NuvroEngine::SceneManagement::SceneManager::remove_activeSceneChanged(
            NuvroEngine::SceneManagement::SceneManager::ActiveSceneChangedHandler(this, &TutorialManager::OnActiveSceneChanged));
    m_SceneSubscribed = false;
    // A duplicate being destroyed must not clear the pointer to the manager in use.
    if (s_TutorialManager == this)
        s_TutorialManager = nullptr;
}

// An unknown id counts as not completed. With two steps of one id, the first in order answers.
bool TutorialManager::IsStepCompleted(const std::string& id)
{
    for (int64_t i = 0; Steps.Get() != nullptr && i < Steps->Length(); ++i)
        if ((*Steps)[i].Get() != nullptr && System::String::Utf8Of((*Steps)[i]->Id) == id)
            return (*Steps)[i]->IsCompleted();
    return false;
}

void TutorialManager::CompleteAll()
{
    // The running step is cancelled before the marking, so its coroutine does not go on saving
    // parts of a step already marked. The step with the kept id is left as it was.
    CancelStep();
    for (int64_t i = 0; Steps.Get() != nullptr && i < Steps->Length(); ++i)
        if ((*Steps)[i].Get() != nullptr && System::String::Utf8Of((*Steps)[i]->Id) != kKeptStepId)
            (*Steps)[i]->MarkCompleted();
}

// The step is not marked as completed, so a later check may start it again, from its first unsaved
// part.
void TutorialManager::Stop()
{
    NuvroEngine::Debug::Log(System::String::New(kStopText));
    CancelStep();
}

bool TutorialManager::IsBattleBusy()
{
    // The preparation screen's battle answers first, so a session's screen holds every
    // step back before its battle scene has a manager.
    if (NuvroEngine::Object::op_Implicit(Game::Online::PvpBattleScreen::Instance().Get()))
        if (Ref<Game::Battle::BattleSetup> prepared = Game::Online::PvpBattleScreen::Setup(); prepared.Get() != nullptr)
            return prepared->IsSessionBattle();
    if (!NuvroEngine::Object::op_Implicit(Game::Battle::BattleManager::Instance().Get()))
        return false;
    Ref<Game::Battle::BattleSetup> setup = Game::Battle::BattleManager::CurrentSetup();
    return setup.Get() != nullptr && setup->IsSessionBattle();
}

void TutorialManager::TryStartStep()
{
    if (Game::FrontEnd::SceneLoader::IsLoading() || IsBattleBusy())
        return;
    if (CurrentScene.Get() == nullptr || Steps.Get() == nullptr)
        return;
    const std::string scene = System::String::Utf8Of(CurrentScene);
    // Remembers which steps belong to this scene, so that the unlock keys are collected from those
    // alone and the scene lists are read once.
    std::vector<bool> listed(static_cast<size_t>(Steps->Length()), false);
    NeededUnlocks held;
    for (int64_t i = 0; i < Steps->Length(); ++i)
        if (const Ref<TutorialStep>& step = (*Steps)[i]; step.Get() != nullptr && step->ListsScene(scene))
        {
            listed[static_cast<size_t>(i)] = true;
            held.Need(step);
        }
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    held.Read(player);
    // The bounds are tested again on each turn because starting a step runs its code at once, and
    // that code may have changed Steps. The copied reference below keeps the step alive for the
    // same reason.
    for (int64_t i = 0; Steps.Get() != nullptr && i < Steps->Length() && i < static_cast<int64_t>(listed.size()); ++i)
    {
        Ref<TutorialStep> step = (*Steps)[i];
        if (!listed[static_cast<size_t>(i)] || step.Get() == nullptr || !step->AreRequirementsMetWith(held) || !step->CanStart() || step->IsCompleted())
            continue;
        // The loop goes on after a start: a step that ended within the call leaves no current
        // step, so the next fitting one can start in the same check. While a step is still
        // running, the others are passed over.
        if (step.Get() != CurrentStep.Get() && !NuvroEngine::Object::op_Implicit(CurrentStep.Get()))
        {
            // A step without parts runs to its end inside the start; only a step still
            // running keeps its handle.
            Ref<NuvroEngine::Coroutine> run = StartCoroutine(RunStep(step));
            if (CurrentStep.Get() == step.Get())
                m_RunRoutine = run;
            // The step's end adds its completion unlock: the later steps see it.
            held.Read(player);
        }
    }
}

// The step is taken by value, so the suspended coroutine holds its own reference to it.
ScriptRuntime::IEnumerator TutorialManager::RunStep(Ref<TutorialStep> step)
{
    NuvroEngine::Debug::Log(System::String::New(kRunText + StepName(step)));
    SetCurrentStep(step);
    Ref<TutorialStep::PartArray> parts = step->get_Parts();
    const int64_t count = parts.Get() != nullptr ? parts->Length() : 0;
    int64_t index = 0;
    // Goes on at the first part not saved as done: of 3 parts with the first two saved, index
    // becomes 2. If all three are saved it reaches 3, the count, and the step runs again from 0.
    while (index < count && Game::Figures::SaveSystem::GetInt((*parts)[index]->SaveKey()) != 0)
        ++index;
    if (index == count)
        index = 0;
    if (step->DebugReplay)
    {
        // A replay ignores the saved parts. A start part outside the array ends the loop below at
        // once, and the step then counts as finished.
        index = step->DebugStartPart;
        NuvroEngine::Debug::Log(System::String::New(kReplayText));
    }
    for (;; ++index)
    {
        // Read again on each turn, as a part may have changed the step's parts while it ran.
        parts = step->get_Parts();
        if (parts.Get() == nullptr || index < 0 || index >= parts->Length())
            break;
        for (int64_t i = 0; i < parts->Length(); ++i)
            if ((*parts)[i].Get() != nullptr)
                (*parts)[i]->set_IsCurrent(i == index);
        // The handle is kept so that CancelStep can stop the part. The part's key is saved only
        // after it has ended, so a part cut short is run again from its beginning.
        m_PartRoutine = StartCoroutine(step->RunPart(static_cast<int32_t>(index)));
        co_yield m_PartRoutine;
        m_PartRoutine = nullptr;
        Game::Figures::SaveSystem::SetInt((*parts)[index]->SaveKey(), 1);
    }
    step->OnFinished();
    // The completion comes before the step is cleared: a check set off by its unlock still finds
    // this step current and starts no other from inside this call.
    step->MarkCompleted();
    SetCurrentStep(nullptr);
    m_RunRoutine = nullptr;
}

void TutorialManager::CancelStep()
{
    NuvroEngine::Debug::Log(System::String::New(kCancelText + StepName(CurrentStep)));
    // The step is told while it is still current and its coroutines have not yet been stopped.
    // Parts already saved stay saved, and nothing is marked as completed.
    if (NuvroEngine::Object::op_Implicit(CurrentStep.Get()))
        CurrentStep->OnCancelled();
    // The part is a coroutine of its own, so stopping only the run would leave it going.
    if (m_PartRoutine != nullptr)
    {
        NuvroEngine::Debug::Log(System::String::New(kStopPartText));
        StopCoroutine(m_PartRoutine);
    }
    if (m_RunRoutine != nullptr)
    {
        NuvroEngine::Debug::Log(System::String::New(kStopRunText));
        StopCoroutine(m_RunRoutine);
    }
    m_PartRoutine = nullptr;
    m_RunRoutine = nullptr;
    SetCurrentStep(nullptr);
}

void TutorialManager::OnActiveSceneChanged(NuvroEngine::SceneManagement::Scene previous, NuvroEngine::SceneManagement::Scene next)
{
    (void)previous;
    const std::string scene = System::String::Utf8Of(next.name());
    // The loading scene passes without cancelling, so a step that spans two scenes survives the
    // change between them; the scene after it decides. A destroyed step needs no cancelling.
    if (scene != Game::FrontEnd::SceneLoader::kLoadingSceneName && NuvroEngine::Object::op_Implicit(CurrentStep.Get()) && !CurrentStep->ListsScene(scene))
    {
        std::string text = kSceneCancelText;
        // The text must contain both placeholders, as replacing at a position that was not found
        // throws.
        text.replace(text.find("{0}"), 3, StepName(CurrentStep));
        text.replace(text.find("{1}"), 3, scene);
        NuvroEngine::Debug::Log(System::String::New(text));
        CancelStep();
    }
    CurrentScene = System::String::New(scene);
}

// Also reached from inside RunStep, when a step's end adds an unlock, so TryStartStep has to cope
// with being entered again.
void TutorialManager::OnUnlockAdded(Ref<System::String> key)
{
    NuvroEngine::Debug::Log(System::String::New(kUnlockText + System::String::Utf8Of(key)));
    TryStartStep();
}

void TutorialManager::OnDataReset()
{
    TryStartStep();
}

void TutorialManager::SetCurrentStep(Ref<TutorialStep> step)
{
    // A destroyed step counts as none.
    TutorialStep* now = NuvroEngine::Object::op_Implicit(CurrentStep.Get()) ? CurrentStep.Get() : nullptr;
    // Comparing live steps means that going from a destroyed step to none is no change:
    // CurrentStep keeps the dead reference and no event is sent. Code that reads CurrentStep must
    // therefore test it for being alive, not just for null.
    TutorialStep* next = NuvroEngine::Object::op_Implicit(step.Get()) ? step.Get() : nullptr;
    if (now == next)
        return;
    CurrentStep = step;
    // Sent after the field is set, so a listener that asks the manager sees the new step; null
    // tells it that none is current.
    StepChanged.Invoke(step);
}
} // namespace Game::Story

namespace
{
// StepChanged is not among the fields registered below, so the references its handlers hold are
// reported to the collector here.
void TraverseTutorialManager(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<Game::Story::TutorialManager*>(object)->StepChanged.VisitReferences(visitor);
}
} // namespace

// The names in quotes are what scripts see and may differ from the members, as runRoutine does
// from m_RunRoutine. TryStartStep, CancelStep and SetCurrentStep are not bound, so they cannot be
// called by name.
NUVRO_SCRIPT_CLASS(Game::Story::TutorialManager, NuvroEngine::NovaBehaviour, "Game.Story.dll", "Game.Story", "TutorialManager")
{
    using Game::Story::TutorialManager;
    c.Traverse(&TraverseTutorialManager);
    c.Field("Steps", &TutorialManager::Steps);
    c.Field("runRoutine", &TutorialManager::m_RunRoutine);
    c.Field("partRoutine", &TutorialManager::m_PartRoutine);
    c.Field("CurrentScene", &TutorialManager::CurrentScene);
    c.Field("CurrentStep", &TutorialManager::CurrentStep);
    c.Method("get_Instance", &TutorialManager::Instance);
    c.Method("Awake", &TutorialManager::Awake);
    c.Method("Start", &TutorialManager::Start);
    c.Method("OnDestroy", &TutorialManager::OnDestroy);
    c.Method("get_CurrentStep", &TutorialManager::get_CurrentStep);
    c.Method("get_CurrentScene", &TutorialManager::get_CurrentScene);
    c.Method("set_CurrentScene", &TutorialManager::set_CurrentScene);
    c.Method("IsStepCompleted", &TutorialManager::IsStepCompleted);
    c.Method("CompleteAll", &TutorialManager::CompleteAll);
    c.Method("Stop", &TutorialManager::Stop);
    c.Method("RunStep", &TutorialManager::RunStep);
    c.Method("OnActiveSceneChanged", &TutorialManager::OnActiveSceneChanged);
    c.Method("OnUnlockAdded", &TutorialManager::OnUnlockAdded);
    c.Method("OnDataReset", &TutorialManager::OnDataReset);
}
