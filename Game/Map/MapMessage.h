#pragma once
// One letter the player can receive on the district map: an id, three texts (each a plain
// text, or the localized text of its key when the key is not empty), a delivery condition
// and the progress entry that opening it makes (a negative key for none).
//
// Condition kinds: 0, the required mission is completed, the clock's day is at least its
// completion day plus DaysAfterCompletion, the time of day at least MinimumTime, and every
// mission of RequiredMissionIds is completed; 1, the player's counter compared with
// CompareValue under Comparison; 2, the size of the player's second collection compared
// likewise; 3, the named tutorial step is completed. Any other kind never holds.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Map
{
class MapMessage : public NuvroEngine::ScriptableObject
{
public:
    using StringRef = ScriptRuntime::Ref<System::String>;
    using IdList = System::Collections::Generic::List<int32_t>;

    void ctor();

    int32_t get_Id() const { return Id; }
    StringRef get_Name() const { return Name; }
    StringRef get_Title() const { return Title; }
    StringRef get_TitleKey() const { return TitleKey; }
    StringRef get_Body() const { return Body; }
    StringRef get_BodyKey() const { return BodyKey; }
    StringRef get_Footer() const { return Footer; }
    StringRef get_FooterKey() const { return FooterKey; }
    int32_t get_ConditionKind() const { return ConditionKind; }
    int32_t get_AttachedEntryKey() const { return AttachedEntryKey; }
    int32_t get_RequiredMissionId() const { return RequiredMissionId; }
    const ScriptRuntime::Ref<IdList>& get_RequiredMissionIds() const { return RequiredMissionIds; }
    int32_t get_DaysAfterCompletion() const { return DaysAfterCompletion; }
    int32_t get_MinimumTime() const { return MinimumTime; }
    int32_t get_CompareValue() const { return CompareValue; }
    int32_t get_Comparison() const { return Comparison; }
    StringRef get_TutorialStepName() const { return TutorialStepName; }

    // The texts shown, from the default text table where a key is given.
    StringRef ShownTitle() const;
    StringRef ShownBody() const;
    StringRef ShownFooter() const;

    // Whether the delivery condition holds on the clock's day and time; kind 0's earliest
    // time is tested only with `withMinimumTime`.
    bool ConditionHolds(int32_t day, int32_t timeOfDay, bool withMinimumTime) const;

    int32_t Id;
    StringRef Name;
    StringRef Title;
    StringRef TitleKey;
    StringRef Body;
    StringRef BodyKey;
    StringRef Footer;
    StringRef FooterKey;
    int32_t ConditionKind;
    int32_t AttachedEntryKey;
    int32_t RequiredMissionId;
    ScriptRuntime::Ref<IdList> RequiredMissionIds;
    int32_t DaysAfterCompletion;
    int32_t MinimumTime;
    int32_t CompareValue;
    int32_t Comparison;
    StringRef TutorialStepName;
};

// Where the district HUD finds its letters and the facts their conditions read beyond the
// player data: the mission list's letters, the player's counter, the size of the player's
// second collection and the tutorial's completed steps. The application layer installs
// it; with none installed the map has no letters.
class MapLetterSource
{
public:
    using MessageList = System::Collections::Generic::List<ScriptRuntime::Ref<MapMessage>>;

    virtual ~MapLetterSource() = default;

    virtual ScriptRuntime::Ref<MessageList> Messages() = 0;
    virtual int32_t Counter() = 0;
    virtual int32_t SecondCollectionCount() = 0;
    virtual bool TutorialStepCompleted(const std::string& stepName) = 0;

    // The first letter of the id in the installed source's list, or none.
    static ScriptRuntime::Ref<MapMessage> FindMessage(int32_t id);

    static MapLetterSource* Installed();
    // Installs the source (null removes it); the caller keeps ownership.
    static void Install(MapLetterSource* source);
};
} // namespace Game::Map
