/*
 * Decides whether a tutorial step may run and records that it has. Requirements are text entries
 * tested against a look-up of held keys, either the player data's own or one handed in by the
 * caller. Completion is written twice under one key: as a saved number, which the completed check
 * reads, and as a player unlock, which other steps can require. The replay switches override both
 * checks without touching what is saved. The registrations at the end bind the fields and methods
 * to the script runtime by name.
 */
#include "Game/Story/Tutorial/TutorialStep.h"

#include <string>

#include "Game/Figures/PlayerData.h"
#include "Game/Figures/SaveSystem.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game::Story
{
using ScriptRuntime::Ref;

namespace
{
// The marker as UTF-16 (it is plain ASCII).
std::u16string NegationMarker16()
{
    const std::string_view marker = kTutorialNegationMarker;
    return std::u16string(marker.begin(), marker.end());
}

// The player data's own answer, for the requirements asked one step at a time.
class PlayerUnlocks final : public TutorialStep::UnlockLookup
{
public:
    explicit PlayerUnlocks(Ref<Game::Figures::PlayerData> player) : m_Player(std::move(player)) {}
    bool Holds(std::u16string_view key) const override
    {
        // One UTF-16 unit needs at most three UTF-8 bytes (a surrogate pair is two units and takes
        // four), so the buffer cannot be too small. The resize then cuts it to the bytes really
        // written.
        std::string text(key.size() * 3, '\0');
        text.resize(ScriptRuntime::EncodeUtf8(key.data(), key.size(), text.data()));
        return m_Player->IsUnlocked(text);
    }

private:
    Ref<Game::Figures::PlayerData> m_Player;
};
} // namespace

// Takes the marker out wherever it stands, not just at the front: "!Shop" and "!!Shop" both give
// "Shop", and "A!B" gives "AB". The search goes on from the place of the last erase, which now
// holds the text that followed it.
std::u16string TutorialStep::RequirementKey(std::u16string_view entry)
{
    static const std::u16string marker = NegationMarker16();
    std::u16string key(entry);
    for (size_t at = key.find(marker); at != std::u16string::npos; at = key.find(marker, at))
        key.erase(at, marker.size());
    return key;
}

// One marker anywhere is enough and two do not cancel out: "!!Shop" still asks for "Shop" to be
// absent.
bool TutorialStep::IsNegated(std::u16string_view entry)
{
    static const std::u16string marker = NegationMarker16();
    return entry.find(marker) != std::u16string_view::npos;
}

std::string TutorialStepPart::SaveKey() const
{
    return System::String::Utf8Of(Key) + kTutorialCompletionSuffix;
}

// A new step starts with empty collections, so it has no requirements and lists no scene.
void TutorialStep::ctor()
{
    Scenes = ScriptRuntime::New<TextList>();
    RequiredUnlocks = ScriptRuntime::NewArray<ScriptRuntime::Ref<System::String>>(0);
    Parts = ScriptRuntime::NewArray<ScriptRuntime::Ref<TutorialStepPart>>(0);
}

// The lone co_return makes this a coroutine that ends as soon as it is run, so a caller can wait
// on a step that supplies no part of its own.
ScriptRuntime::IEnumerator TutorialStep::RunPart(int32_t index)
{
    (void)index;
    co_return;
}

// A step with the id "Shop" gives "Shop_Done". As MarkCompleted adds this key as an unlock,
// another step can list "Shop_Done" to come after it, or "!Shop_Done" to be barred by it.
std::string TutorialStep::CompletionKey() const
{
    return System::String::Utf8Of(Id) + kTutorialCompletionSuffix;
}

bool TutorialStep::AreRequirementsMet()
{
    // Both switches must be set; replay alone still checks the requirements.
    if (DebugReplay && DebugIgnoreRequirements)
    {
        std::string text = kIgnoredRequirementsText;
        // The text must keep its "{0}": replace throws when find returns npos.
        text.replace(text.find("{0}"), 3, System::String::Utf8Of(Id));
        NuvroEngine::Debug::Log(System::String::New(text));
        return true;
    }
    // The temporary look-up lives until the call returns, which is long enough because the callee
    // only borrows it.
    return AreRequirementsMetWith(PlayerUnlocks(Game::Figures::PlayerData::Instance()));
}

bool TutorialStep::AreRequirementsMetWith(const UnlockLookup& held)
{
    // Hands over so that the log line is written in one place. It cannot recurse, since the same
    // two switches make that method return before it calls back here.
    if (DebugReplay && DebugIgnoreRequirements)
        return AreRequirementsMet();
    // A null or empty array asks for nothing, so the step passes.
    for (int64_t i = 0; RequiredUnlocks.Get() != nullptr && i < RequiredUnlocks->Length(); ++i)
    {
        const Ref<System::String>& entry = (*RequiredUnlocks)[i];
        const std::u16string_view text = entry.Get() != nullptr ? entry->View() : std::u16string_view();
        const bool negated = IsNegated(text);
        // Fails when the answer equals the negation. "Shop" not held is false == false and "!Shop"
        // with Shop held is true == true, and both return false. A plain entry has no marker to
        // remove, so it is looked up without building a new string.
        if ((negated ? held.Holds(RequirementKey(text)) : held.Holds(text)) == negated)
            return false;
    }
    return true;
}

bool TutorialStep::IsCompleted()
{
    // While replay is on, a finished step reads as not completed, though its saved value stays 1.
    return Game::Figures::SaveSystem::GetInt(CompletionKey()) == 1 && !DebugReplay;
}

// Both writes are needed: IsCompleted reads the saved number, while requirement checks ask the
// player's unlocks. Replay does not hold either of them back.
void TutorialStep::MarkCompleted()
{
    NuvroEngine::Debug::Log(System::String::New(kCompletedText + System::String::Utf8Of(Id)));
    Game::Figures::SaveSystem::SetInt(CompletionKey(), 1);
    Game::Figures::PlayerData::Instance()->AddUnlock(CompletionKey());
}

void TutorialStep::LogRequirements()
{
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    std::string text = "Tutorial step " + System::String::Utf8Of(Id) + " requires:";
    for (int64_t i = 0; RequiredUnlocks.Get() != nullptr && i < RequiredUnlocks->Length(); ++i)
    {
        const std::string entry = System::String::Utf8Of((*RequiredUnlocks)[i]);
        text += " [" + std::to_string(i) + "] " + entry + " = " + (player->IsUnlocked(entry) ? "True" : "False") + ";";
    }
    NuvroEngine::Debug::Log(System::String::New(text));
}

// The name must match exactly. A null or empty list matches no scene.
bool TutorialStep::ListsScene(const std::string& scene) const
{
    for (int32_t i = 0; Scenes.Get() != nullptr && i < Scenes->Count(); ++i)
        if (System::String::Utf8Of((*Scenes.Get())[i]) == scene)
            return true;
    return false;
}
} // namespace Game::Story

NUVRO_SCRIPT_CLASS(Game::Story::TutorialStepPart, ScriptRuntime::Object, "Game.Story.dll", "Game.Story", "TutorialStepPart")
{
    using Game::Story::TutorialStepPart;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Key", &TutorialStepPart::Key);
    c.Field("IsCurrent", &TutorialStepPart::IsCurrent);
    c.Method("get_IsCurrent", &TutorialStepPart::get_IsCurrent);
    c.Method("set_IsCurrent", &TutorialStepPart::set_IsCurrent);
}

// Virtual() stands on the same six methods that the class declares virtual, so a change to one
// list needs the same change in the other. Helpers that take native strings or a look-up are not
// bound.
NUVRO_SCRIPT_CLASS(Game::Story::TutorialStep, NuvroEngine::ScriptableObject, "Game.Story.dll", "Game.Story", "TutorialStep")
{
    using Game::Story::TutorialStep;
    c.Field("Id", &TutorialStep::Id);
    c.Field("RequiredUnlocks", &TutorialStep::RequiredUnlocks);
    c.Field("Reserved", &TutorialStep::Reserved);
    c.Field("Scenes", &TutorialStep::Scenes);
    c.Field("DebugReplay", &TutorialStep::DebugReplay);
    c.Field("DebugStartPart", &TutorialStep::DebugStartPart);
    c.Field("DebugIgnoreRequirements", &TutorialStep::DebugIgnoreRequirements);
    c.Field("Parts", &TutorialStep::Parts);
    c.Method("get_Parts", &TutorialStep::get_Parts).Virtual();
    c.Method("set_Parts", &TutorialStep::set_Parts).Virtual();
    c.Method("CanStart", &TutorialStep::CanStart).Virtual();
    c.Method("RunPart", &TutorialStep::RunPart).Virtual();
    c.Method("OnFinished", &TutorialStep::OnFinished).Virtual();
    c.Method("OnCancelled", &TutorialStep::OnCancelled).Virtual();
    c.Method("AreRequirementsMet", &TutorialStep::AreRequirementsMet);
    c.Method("IsCompleted", &TutorialStep::IsCompleted);
    c.Method("MarkCompleted", &TutorialStep::MarkCompleted);
    c.Method("LogRequirements", &TutorialStep::LogRequirements);
}
