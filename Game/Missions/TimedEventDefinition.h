#pragma once
// A timed event of the story as the mission list defines it: its id, texts and keys, the
// mission and event it needs, the days it waits and runs for, how far its counter may
// move, its flags, the blind-box shop's reward mode, value and boxes, the counter it
// measures, the shop kind, and whether it repeats. Configuration data with one read
// accessor per member; a new definition has id -1, both prerequisites -1, empty texts.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Missions
{
class TimedEventDefinition : public ScriptRuntime::Object
{
public:
    using StringRef = ScriptRuntime::Ref<System::String>;

    void ctor();

    // The title shown: the name as it is when the title key is empty, else the key's
    // localized text; the description likewise.
    StringRef ShownTitle() const;
    StringRef ShownDescription() const;

    int32_t get_Id() const { return Id; }
    const StringRef& get_Name() const { return Name; }
    const StringRef& get_TitleKey() const { return TitleKey; }
    const StringRef& get_Description() const { return Description; }
    const StringRef& get_DescriptionKey() const { return DescriptionKey; }
    bool get_SpareFlag() const { return SpareFlag; }
    int32_t get_RequiredMissionId() const { return RequiredMissionId; }
    int32_t get_PrerequisiteEventId() const { return PrerequisiteEventId; }
    int32_t get_DelayDays() const { return DelayDays; }
    int32_t get_StartDay() const { return StartDay; }
    int32_t get_RunLength() const { return RunLength; }
    int32_t get_WindowDays() const { return WindowDays; }
    bool get_TriggerFlag() const { return TriggerFlag; }
    bool get_StartOnCompletion() const { return StartOnCompletion; }
    bool get_CheckFinish() const { return CheckFinish; }
    int32_t get_RewardMode() const { return RewardMode; }
    int32_t get_RewardValue() const { return RewardValue; }
    const ScriptRuntime::Ref<ScriptRuntime::Object>& get_RewardBoxes() const { return RewardBoxes; }
    int32_t get_Track() const { return Track; }
    int32_t get_ShopKind() const { return ShopKind; }
    bool get_Repeatable() const { return Repeatable; }
    int32_t get_RepeatLength() const { return RepeatLength; }
    // Whether the map's place markers show a countdown while the event runs as a map task.
    bool get_ShowsTimer() const { return ShowsTimer; }

    int32_t Id;
    StringRef Name;
    StringRef TitleKey;
    StringRef Description;
    StringRef DescriptionKey;
    bool SpareFlag;
    int32_t RequiredMissionId;
    int32_t PrerequisiteEventId;
    int32_t DelayDays;
    int32_t StartDay;
    int32_t RunLength;
    int32_t WindowDays;
    bool TriggerFlag;
    bool StartOnCompletion;
    bool CheckFinish;
    int32_t RewardMode;
    int32_t RewardValue;
    ScriptRuntime::Ref<ScriptRuntime::Object> RewardBoxes;
    int32_t Track;
    int32_t ShopKind;
    bool Repeatable;
    int32_t RepeatLength;
    bool ShowsTimer;
};
} // namespace Game::Missions
