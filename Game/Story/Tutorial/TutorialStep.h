#pragma once
// A step of the tutorial that the tutorial manager schedules: its id, the unlocks it needs
// (an entry holding the negation marker asks for the key without the marker to be
// absent), the scenes it may run in and its parts, which each concrete step supplies with
// the coroutine of each part. A finished part is saved under its key and the completion
// suffix, a finished step under its id and the suffix, which is also added as an unlock.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Story
{
// The save and unlock keys of the tutorial; they are saved, so never renamed: the suffix
// of every completion key, the marker of a negated requirement and the keys of the
// tutorial's sheet.
inline constexpr const char* kTutorialCompletionSuffix = "_Done";
inline constexpr const char* kTutorialNegationMarker = "!";
inline constexpr const char* kTutorialSheet = "Tutorial";
inline constexpr std::array<const char*, 12> kTutorialSheetKeys = {"A1", "A2", "B1", "B2", "B3", "B4", "B5", "C1", "F1", "F2", "F3", "F4"};

class TutorialStepPart : public ScriptRuntime::Object
{
public:
    void ctor(ScriptRuntime::Ref<System::String> key) { Key = std::move(key); }

    bool get_IsCurrent() const { return IsCurrent; }
    void set_IsCurrent(bool current) { IsCurrent = current; }
    // The key of the part's saved flag.
    std::string SaveKey() const;

    ScriptRuntime::Ref<System::String> Key;
    bool IsCurrent;
};

class TutorialStep : public NuvroEngine::ScriptableObject
{
public:
    using PartArray = ScriptRuntime::Array<ScriptRuntime::Ref<TutorialStepPart>>;
    using TextArray = ScriptRuntime::Array<ScriptRuntime::Ref<System::String>>;
    using TextList = System::Collections::Generic::List<ScriptRuntime::Ref<System::String>>;

    static constexpr const char* kIgnoredRequirementsText = "Tutorial step requirements ignored for replay: {0}";
    static constexpr const char* kCompletedText = "Tutorial step completed: ";

    void ctor();

    // What each concrete step supplies; the base forms have no parts, may always start,
    // play nothing and do nothing when finished.
    virtual ScriptRuntime::Ref<PartArray> get_Parts() { return Parts; }
    virtual void set_Parts(ScriptRuntime::Ref<PartArray> parts) { Parts = std::move(parts); }
    virtual bool CanStart() { return true; }
    virtual ScriptRuntime::IEnumerator RunPart(int32_t index);
    virtual void OnFinished() {}
    // Called when the manager cancels the step while it runs, before it stops the step's
    // coroutines; a step whose parts start coroutines of their own stops them here.
    virtual void OnCancelled() {}

    // Answers whether the player holds an unlock key (its markers taken out).
    class UnlockLookup
    {
    public:
        virtual bool Holds(std::u16string_view key) const = 0;

    protected:
        ~UnlockLookup() = default;
    };
    // Whether every required entry holds, asked of the player data or of a look-up the
    // caller prepared (the manager's one pass over the player's keys for all its steps).
    bool AreRequirementsMet();
    bool AreRequirementsMetWith(const UnlockLookup& held);
    // The key a required entry names, every negation marker taken out, and whether the
    // entry asks for that key to be absent.
    static std::u16string RequirementKey(std::u16string_view entry);
    static bool IsNegated(std::u16string_view entry);
    bool IsCompleted();
    void MarkCompleted();
    std::string CompletionKey() const;
    // Every requirement as written with whether its key is unlocked, as one log line.
    void LogRequirements();
    bool ListsScene(const std::string& scene) const;

    ScriptRuntime::Ref<System::String> Id;
    ScriptRuntime::Ref<TextArray> RequiredUnlocks;
    ScriptRuntime::Ref<ScriptRuntime::Object> Reserved;
    ScriptRuntime::Ref<TextList> Scenes;
    bool DebugReplay;
    int32_t DebugStartPart;
    bool DebugIgnoreRequirements;
    ScriptRuntime::Ref<PartArray> Parts;
};
} // namespace Game::Story
