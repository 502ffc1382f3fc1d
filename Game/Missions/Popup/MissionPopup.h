#pragma once
// The mission pop-up of the scenes that hand out figures and items. An obtained figure or
// item is queued for the first open mission that wants it: a collection mission with an
// unmet matching requirement, or a figure mission listing the figure. The queue coroutine
// shows one queued thing at a time, raises the matching counter, completes the mission at
// its last requirement (unless a map location hands it in) and claims it when it is a main
// mission or an announced side mission. The player data's progress and completion events
// get a view of the mission concerned. A claim pays the mission's coins only in a battle or
// at the capsule machine.

#include <cstdint>

#include "Game/Figures/FigureInstance.h"
#include "Game/Items/ItemDefinition.h"
#include "Game/Missions/MissionRecords.h"
#include "Game/Missions/Model/MissionDefinition.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Missions
{
class PopupQueueItem : public ScriptRuntime::Object
{
public:
    void ctor() { missionId = -1; }

    int32_t missionId;
    ScriptRuntime::Ref<Game::Figures::FigureInstance> figure;
    ScriptRuntime::Ref<Game::Items::ItemDefinition> item;
    // Set by the queue run that shows the item, so an overlapping run passes it by.
    bool taken;
};

// One slot of a slot layout: a requirement's or a figure's icon, its tick, name, remaining
// count and highlight.
class MissionPopupSlot : public NuvroEngine::NovaBehaviour
{
public:
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> icon;
    ScriptRuntime::Ref<NuvroEngine::GameObject> tick;
    ScriptRuntime::Ref<RichText::RichTextBase> nameLabel;
    ScriptRuntime::Ref<RichText::RichTextBase> remainingLabel;
    ScriptRuntime::Ref<NuvroEngine::GameObject> highlight;
};

class MissionPopup : public NuvroEngine::NovaBehaviour
{
public:
    using QueueList = System::Collections::Generic::List<ScriptRuntime::Ref<PopupQueueItem>>;
    using ObjectArray = ScriptRuntime::Array<ScriptRuntime::Ref<NuvroEngine::GameObject>>;

    static constexpr int32_t kSlotGroupCount = 5;
    // The mission whose entry lets a figure added at the capsule machine count.
    static constexpr int32_t kMachineMission = 4;
    static constexpr const char* kCounterSeparator = " / ";
    static constexpr const char* kRequirementSprite = "popup_status_requirements";
    static constexpr const char* kTaskListSprite = "popup_status_tasks";
    static constexpr const char* kKeyedTargetSprite = "popup_status_target";
    static constexpr const char* kProgressState = "PopupProgress";
    static constexpr const char* kCompletionState = "PopupComplete";
    static constexpr const char* kCompletionSound = "mission_popup_complete";
    static constexpr const char* kRewardSound = "mission_popup_coins";
    static constexpr const char* kCountPlaceholder = "{remaining}";
    static constexpr const char* kMissingEntryLog = "MissionPopup: no entry for mission ";
    static constexpr const char* kQuietLog = "MissionPopup: quiet mission completed: ";
    static constexpr float kFinishedAt = 0.99f;
    static constexpr float kCountChangeDelay = 0.8f;
    // The icons a figure group value (0 to 6) shows in a requirement slot.
    static constexpr const char* kGroupSprites[] = {"group_0", "group_1", "group_2", "group_3", "group_4", "group_5", "group_6"};

    void ctor();
    void OnEnable();
    void OnDisable();

    void OnFigureAdded(ScriptRuntime::Ref<Game::Figures::FigureInstance> figure);
    void OnFigureObtained(ScriptRuntime::Ref<Game::Figures::FigureInstance> figure);
    void OnItemObtained(ScriptRuntime::Ref<Game::Items::ItemDefinition> item);
    ScriptRuntime::IEnumerator ProcessQueue();
    // Both answer whether they showed something.
    bool ShowRequirementProgress(ScriptRuntime::Ref<MissionEntry> entry, ScriptRuntime::Ref<MissionDefinition> mission,
                                 ScriptRuntime::Ref<Game::Figures::FigureInstance> figure, ScriptRuntime::Ref<Game::Items::ItemDefinition> item);
    bool ShowFigureProgress(ScriptRuntime::Ref<MissionEntry> entry, ScriptRuntime::Ref<MissionDefinition> mission,
                            ScriptRuntime::Ref<Game::Figures::FigureInstance> figure);
    void ShowProgress(int32_t missionId);
    void ShowCompletion(int32_t missionId);

    static void ClaimMission(ScriptRuntime::Ref<MissionDefinition> mission);
    static int32_t RequiredCountFor(int32_t missionId, int32_t figureId);
    static int32_t ProgressFor(int32_t missionId, int32_t figureId);
    SCRIPT_STATIC_COROUTINE static ScriptRuntime::IEnumerator CountChange(ScriptRuntime::Ref<RichText::RichTextBase> label,
                                                                          ScriptRuntime::Ref<System::String> fromText,
                                                                          ScriptRuntime::Ref<System::String> toText, float delay);

    ScriptRuntime::Ref<NuvroEngine::GameObject> panel;
    ScriptRuntime::Ref<NuvroEngine::Animator> animator;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> statusIcon;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> missionIcon;
    ScriptRuntime::Ref<RichText::RichTextBase> objectiveLabel;
    ScriptRuntime::Ref<RichText::RichTextBase> captionLabel;
    ScriptRuntime::Ref<RichText::RichTextBase> remainingLabel;
    ScriptRuntime::Ref<RichText::RichTextBase> counterLabel;
    ScriptRuntime::Ref<ObjectArray> slotGroups;
    ScriptRuntime::Ref<NuvroEngine::GameObject> counterPanel;
    ScriptRuntime::Ref<QueueList> queue;
    bool busy;

private:
    void Enqueue(int32_t missionId, ScriptRuntime::Ref<Game::Figures::FigureInstance> figure, ScriptRuntime::Ref<Game::Items::ItemDefinition> item);
    void HideSlotGroups();
    // The slots of the layout for the count (the first layout for counts other than 2 to 5),
    // shown; the slots beyond `used` hidden.
    std::vector<ScriptRuntime::Ref<MissionPopupSlot>> ShowSlots(int32_t count);
    void ShowObjective(const MissionDefinition& mission, int32_t remaining);
    void SetStatus(const char* sprite);
    void SetStatusFromMission(const MissionDefinition& mission);
    void SetMissionIcon(const MissionDefinition& mission);
    void PlayState(const char* state);
    void PlayCompletion();
    void ShowCounter(int32_t count, int32_t target);
};
} // namespace Game::Missions
