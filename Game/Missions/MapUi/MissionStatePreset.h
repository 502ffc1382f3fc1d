#pragma once
// The designers' mission tools: a hand-made mission state a scene can start from (the
// current story mission, the side missions, the finished ones and the targets whose keys
// it knows) answering static queries about itself, which answer nothing while no preset
// lives; the overview panel listing the designers' side missions in title order, split
// into finished and open; and the marker component a scene carries without behaviour.

#include <cstdint>

#include "Game/Missions/MissionRecords.h"
#include "Game/Missions/Model/MissionDefinition.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Missions
{
// A record holding a target's key; made empty and filled by its users.
class MissionTargetRecord : public ScriptRuntime::Object
{
public:
    void ctor() {}

    ScriptRuntime::Ref<System::String> key;
};

class MissionStatePreset : public NuvroEngine::NovaBehaviour
{
public:
    using IntList = System::Collections::Generic::List<int32_t>;
    using TargetList = System::Collections::Generic::List<ScriptRuntime::Ref<ProgressTarget>>;
    using EntryList = System::Collections::Generic::List<ScriptRuntime::Ref<MissionEntry>>;
    using FinishedList = System::Collections::Generic::List<ScriptRuntime::Ref<CompletedMission>>;

    void ctor();
    void Awake();

    // None while no preset lives or once it is destroyed.
    static ScriptRuntime::Ref<MissionStatePreset> Instance();
    static void ResetStatics();

    static bool IsFinished(int32_t missionId);
    static ScriptRuntime::Ref<CompletedMission> FinishedRecord(int32_t missionId);
    // A main mission of the installed mission list becomes the current one, a side
    // mission joins the side missions once.
    static void StartMission(int32_t missionId);
    // A main mission stops being the current one when it was, a side mission leaves the
    // side missions; either is recorded as finished once.
    static void FinishMission(int32_t missionId);
    // Active entries: the current main mission's first, then the side missions'.
    static ScriptRuntime::Ref<EntryList> BuildEntries();
    static ScriptRuntime::Ref<FinishedList> BuildFinished();
    // A record of the key of the first known target whose key equals the given one's.
    static ScriptRuntime::Ref<MissionTargetRecord> FindTarget(ScriptRuntime::Ref<ProgressTarget> target);
    static bool Flag();

    int32_t currentMainMission;
    ScriptRuntime::Ref<IntList> sideMissions;
    ScriptRuntime::Ref<IntList> finishedMissions;
    ScriptRuntime::Ref<TargetList> targets;
    bool presetFlag;
};

class MissionOverviewPanel : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kHeaderText = "Side missions, map mode ";
    // One line per mission: its title and id.
    static constexpr const char* kLineFormat = "%s (%d)\n";

    void OnEnable();
    void OnDisable();
    void Close();

    ScriptRuntime::Ref<RichText::RichTextBase> header;
    ScriptRuntime::Ref<RichText::RichTextBase> finishedLabel;
    ScriptRuntime::Ref<RichText::RichTextBase> openLabel;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> closeButton;

private:
    int m_CloseHandler = 0;
};

class MissionSceneMarker : public NuvroEngine::NovaBehaviour
{
};
} // namespace Game::Missions
