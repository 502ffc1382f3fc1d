/*
 * Decides which text a map letter shows and whether its delivery condition holds, and finds
 * letters by id. Mission conditions read PlayerData directly, while counters, collection size and
 * tutorial steps come through the installed MapLetterSource. That source is one static pointer
 * shared by the lookup and the conditions, so it must be installed before either can give a result
 * that depends on it. The registration at the end exposes the letter's fields and getters to the
 * script runtime.
 */
#include "Game/Map/MapMessage.h"

#include <string>

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Map/GameEvents.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Map
{
using ScriptRuntime::Ref;

namespace
{
// Not owned here: a source must stay alive until another one, or null, is installed in its place.
MapLetterSource* s_LetterSource = nullptr;

// A non-empty key wins even when a plain text is set. With an empty key and the plain text "Hello"
// the result is "Hello"; with the key "letter_a" it is whatever the localization service returns
// for "letter_a". A null key counts as empty.
Ref<System::String> ShownLetterText(const Ref<System::String>& key, const Ref<System::String>& plain)
{
    if (key.Get() == nullptr || key->Length() == 0)
        return plain;
    return System::String::New(Game::Core::LocalizationService::GetText(key->ToUtf8()));
}
} // namespace

void MapMessage::ctor()
{
    // The value -1 marks a letter with no id yet; FindMessage(-1) would match such a letter.
    Id = -1;
    Name = System::String::Empty();
    Title = System::String::Empty();
    TitleKey = System::String::Empty();
    Body = System::String::Empty();
    BodyKey = System::String::Empty();
    Footer = System::String::Empty();
    FooterKey = System::String::Empty();
    AttachedEntryKey = -1;
    RequiredMissionId = -1;
    // Starts as an empty list, which adds no further missions to the kind 0 condition.
    RequiredMissionIds = ScriptRuntime::New<IdList>();
    NuvroEngine::ScriptableObject::ctor();
}

Ref<System::String> MapMessage::ShownTitle() const
{
    return ShownLetterText(TitleKey, Title);
}

Ref<System::String> MapMessage::ShownBody() const
{
    return ShownLetterText(BodyKey, Body);
}

Ref<System::String> MapMessage::ShownFooter() const
{
    return ShownLetterText(FooterKey, Footer);
}

// For kind 0, a mission completed on day 5 with DaysAfterCompletion 2 fails on day 6 and passes on
// day 7. If MinimumTime is 800, a time of 700 then fails with withMinimumTime and passes without
// it.
bool MapMessage::ConditionHolds(int32_t day, int32_t timeOfDay, bool withMinimumTime) const
{
    // May be null. Kind 0 never uses it and so works without a source, while kinds 1 to 3 test it
    // first and fail when it is missing.
    MapLetterSource* source = MapLetterSource::Installed();
    switch (ConditionKind)
    {
    case 0:
    {
        Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
        Ref<Game::Missions::CompletedMission> completed = player->FindOwned(RequiredMissionId);
        // No completion record means the mission is not done, and there is no day to count from.
        if (completed.Get() == nullptr)
            return false;
        // Widened, so that a large day count cannot overflow the sum.
        if (int64_t(day) < int64_t(completed->Day) + DaysAfterCompletion)
            return false;
        if (withMinimumTime && timeOfDay < MinimumTime)
            return false;
        // One missing mission is enough to fail; a null or empty list passes.
        for (int32_t i = 0; RequiredMissionIds != nullptr && i < RequiredMissionIds->Count(); ++i)
            if (!player->HasOwned((*RequiredMissionIds)[i]))
                return false;
        return true;
    }
    case 1:
        return source != nullptr && GameEvents::CompareValues(source->Counter(), Comparison, CompareValue);
    case 2:
        return source != nullptr && GameEvents::CompareValues(source->SecondCollectionCount(), Comparison, CompareValue);
    case 3:
        // The constructor leaves the step name unset, so it is tested for null before the
        // conversion to UTF-8.
        return source != nullptr && TutorialStepName.Get() != nullptr && source->TutorialStepCompleted(TutorialStepName->ToUtf8());
    default:
        return false;
    }
}

// Searches the list from the start on each call, so list order decides between letters with equal
// ids. Null entries are skipped, and a missing source, a null list or an unknown id gives null.
Ref<MapMessage> MapLetterSource::FindMessage(int32_t id)
{
    MapLetterSource* source = Installed();
    Ref<MessageList> messages = source != nullptr ? source->Messages() : nullptr;
    for (int32_t i = 0; messages != nullptr && i < messages->Count(); ++i)
        if (const Ref<MapMessage>& message = (*messages)[i]; message != nullptr && message->Id == id)
            return message;
    return nullptr;
}

MapLetterSource* MapLetterSource::Installed()
{
    return s_LetterSource;
}

void MapLetterSource::Install(MapLetterSource* source)
{
    s_LetterSource = source;
}
} // namespace Game::Map

// Members are registered under the quoted names, separately from their C++ identifiers. The shown
// texts and ConditionHolds are not registered and are called from C++.
NUVRO_SCRIPT_CLASS(Game::Map::MapMessage, NuvroEngine::ScriptableObject, "Game.Map.dll", "Game.Map", "MapMessage")
{
    using Game::Map::MapMessage;
    c.Field("Id", &MapMessage::Id);
    c.Field("Name", &MapMessage::Name);
    c.Field("Title", &MapMessage::Title);
    c.Field("TitleKey", &MapMessage::TitleKey);
    c.Field("Body", &MapMessage::Body);
    c.Field("BodyKey", &MapMessage::BodyKey);
    c.Field("Footer", &MapMessage::Footer);
    c.Field("FooterKey", &MapMessage::FooterKey);
    c.Field("ConditionKind", &MapMessage::ConditionKind);
    c.Field("AttachedEntryKey", &MapMessage::AttachedEntryKey);
    c.Field("RequiredMissionId", &MapMessage::RequiredMissionId);
    c.Field("RequiredMissionIds", &MapMessage::RequiredMissionIds);
    c.Field("DaysAfterCompletion", &MapMessage::DaysAfterCompletion);
    c.Field("MinimumTime", &MapMessage::MinimumTime);
    c.Field("CompareValue", &MapMessage::CompareValue);
    c.Field("Comparison", &MapMessage::Comparison);
    c.Field("TutorialStepName", &MapMessage::TutorialStepName);
    c.Method("get_Id", &MapMessage::get_Id);
    c.Method("get_Name", &MapMessage::get_Name);
    c.Method("get_Title", &MapMessage::get_Title);
    c.Method("get_TitleKey", &MapMessage::get_TitleKey);
    c.Method("get_Body", &MapMessage::get_Body);
    c.Method("get_BodyKey", &MapMessage::get_BodyKey);
    c.Method("get_Footer", &MapMessage::get_Footer);
    c.Method("get_FooterKey", &MapMessage::get_FooterKey);
    c.Method("get_ConditionKind", &MapMessage::get_ConditionKind);
    c.Method("get_AttachedEntryKey", &MapMessage::get_AttachedEntryKey);
    c.Method("get_RequiredMissionId", &MapMessage::get_RequiredMissionId);
    c.Method("get_RequiredMissionIds", &MapMessage::get_RequiredMissionIds);
    c.Method("get_DaysAfterCompletion", &MapMessage::get_DaysAfterCompletion);
    c.Method("get_MinimumTime", &MapMessage::get_MinimumTime);
    c.Method("get_CompareValue", &MapMessage::get_CompareValue);
    c.Method("get_Comparison", &MapMessage::get_Comparison);
    c.Method("get_TutorialStepName", &MapMessage::get_TutorialStepName);
}
