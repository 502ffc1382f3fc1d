/*
 * Sets up a timed event's starting values, chooses the text to display for it and registers the
 * class with the script runtime. ShownTitle and ShownDescription share one helper, which prefers
 * localized text over the plain text stored beside the key. The registration pairs every data
 * member with a field name and a read accessor, so a change to the members has to be carried
 * through the header and both lists below.
 */
#include "Game/Missions/TimedEventDefinition.h"

#include "Game/Core/Localization/LocalizationService.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Missions
{
// Texts start as empty strings instead of null, so ShownTitle and ShownDescription of a new
// definition take the plain-text branch and return an empty string.
void TimedEventDefinition::ctor()
{
    Id = -1;
    Name = System::String::Empty();
    TitleKey = System::String::Empty();
    Description = System::String::Empty();
    DescriptionKey = System::String::Empty();
    RequiredMissionId = -1;
    PrerequisiteEventId = -1;
}

namespace
{
// A null key and an empty key mean the same here: there is nothing to look up, so the plain text
// is returned as the same object, null included if the member is null. For example, key
// "spring_title" with name "Spring" gives the localized text of "spring_title", while an empty key
// gives "Spring".
ScriptRuntime::Ref<System::String> ShownText(const ScriptRuntime::Ref<System::String>& key, const ScriptRuntime::Ref<System::String>& plain)
{
    if (key.Get() == nullptr || key->Length() == 0)
        return plain;
    // Once a key is set, the lookup's result is used whatever it is; the plain text is no fallback
    // for a failed lookup. A new string is made on each call, so callers should compare the
    // contents and not the references.
    return System::String::New(Game::Core::LocalizationService::GetText(key->ToUtf8()));
}
} // namespace

ScriptRuntime::Ref<System::String> TimedEventDefinition::ShownTitle() const
{
    return ShownText(TitleKey, Name);
}

ScriptRuntime::Ref<System::String> TimedEventDefinition::ShownDescription() const
{
    return ShownText(DescriptionKey, Description);
}
} // namespace Game::Missions

NUVRO_SCRIPT_CLASS(Game::Missions::TimedEventDefinition, ScriptRuntime::Object, "Game.Missions.dll", "Game.Missions", "TimedEventDefinition")
{
    using Game::Missions::TimedEventDefinition;
    // Marks the class as serializable; the fields registered below carry no extra flags.
    c.Flags(ScriptRuntime::kClassSerializable);
    // The quoted name is independent of the C++ member, so renaming a member leaves its registered
    // name as it was.
    c.Field("Id", &TimedEventDefinition::Id);
    c.Field("Name", &TimedEventDefinition::Name);
    c.Field("TitleKey", &TimedEventDefinition::TitleKey);
    c.Field("Description", &TimedEventDefinition::Description);
    c.Field("DescriptionKey", &TimedEventDefinition::DescriptionKey);
    c.Field("SpareFlag", &TimedEventDefinition::SpareFlag);
    c.Field("RequiredMissionId", &TimedEventDefinition::RequiredMissionId);
    c.Field("PrerequisiteEventId", &TimedEventDefinition::PrerequisiteEventId);
    c.Field("DelayDays", &TimedEventDefinition::DelayDays);
    c.Field("StartDay", &TimedEventDefinition::StartDay);
    c.Field("RunLength", &TimedEventDefinition::RunLength);
    c.Field("WindowDays", &TimedEventDefinition::WindowDays);
    c.Field("TriggerFlag", &TimedEventDefinition::TriggerFlag);
    c.Field("StartOnCompletion", &TimedEventDefinition::StartOnCompletion);
    c.Field("CheckFinish", &TimedEventDefinition::CheckFinish);
    c.Field("RewardMode", &TimedEventDefinition::RewardMode);
    c.Field("RewardValue", &TimedEventDefinition::RewardValue);
    c.Field("RewardBoxes", &TimedEventDefinition::RewardBoxes);
    c.Field("Track", &TimedEventDefinition::Track);
    c.Field("ShopKind", &TimedEventDefinition::ShopKind);
    c.Field("Repeatable", &TimedEventDefinition::Repeatable);
    c.Field("RepeatLength", &TimedEventDefinition::RepeatLength);
    c.Field("ShowsTimer", &TimedEventDefinition::ShowsTimer);
    // Accessors are registered in the same order as the fields, which makes a gap easy to spot.
    // ShownTitle and ShownDescription are not registered here.
    c.Method("get_Id", &TimedEventDefinition::get_Id);
    c.Method("get_Name", &TimedEventDefinition::get_Name);
    c.Method("get_TitleKey", &TimedEventDefinition::get_TitleKey);
    c.Method("get_Description", &TimedEventDefinition::get_Description);
    c.Method("get_DescriptionKey", &TimedEventDefinition::get_DescriptionKey);
    c.Method("get_SpareFlag", &TimedEventDefinition::get_SpareFlag);
    c.Method("get_RequiredMissionId", &TimedEventDefinition::get_RequiredMissionId);
    c.Method("get_PrerequisiteEventId", &TimedEventDefinition::get_PrerequisiteEventId);
    c.Method("get_DelayDays", &TimedEventDefinition::get_DelayDays);
    c.Method("get_StartDay", &TimedEventDefinition::get_StartDay);
    c.Method("get_RunLength", &TimedEventDefinition::get_RunLength);
    c.Method("get_WindowDays", &TimedEventDefinition::get_WindowDays);
    c.Method("get_TriggerFlag", &TimedEventDefinition::get_TriggerFlag);
    c.Method("get_StartOnCompletion", &TimedEventDefinition::get_StartOnCompletion);
    c.Method("get_CheckFinish", &TimedEventDefinition::get_CheckFinish);
    c.Method("get_RewardMode", &TimedEventDefinition::get_RewardMode);
    c.Method("get_RewardValue", &TimedEventDefinition::get_RewardValue);
    c.Method("get_RewardBoxes", &TimedEventDefinition::get_RewardBoxes);
    c.Method("get_Track", &TimedEventDefinition::get_Track);
    c.Method("get_ShopKind", &TimedEventDefinition::get_ShopKind);
    c.Method("get_Repeatable", &TimedEventDefinition::get_Repeatable);
    c.Method("get_RepeatLength", &TimedEventDefinition::get_RepeatLength);
    c.Method("get_ShowsTimer", &TimedEventDefinition::get_ShowsTimer);
}
