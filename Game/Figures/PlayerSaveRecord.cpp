#include "Game/Figures/PlayerSaveRecord.h"

#include <string>
#include <type_traits>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Figures
{
using ScriptRuntime::Ref;

namespace
{
template<typename T>
struct RecordMemberOf;
template<typename T>
struct RecordMemberOf<Ref<T>>
{
    using element = T;
};
} // namespace

void PlayerSaveRecord::ctor()
{
    VisitMembers([](const char*, auto& member) {
        using Member = std::remove_reference_t<decltype(member)>;
        if constexpr (!std::is_same_v<Member, int32_t>)
        {
            using Element = typename RecordMemberOf<Member>::element;
            if constexpr (requires { Element::InflateScriptClass(); })
                member = ScriptRuntime::New<Element>();
        }
    });
    EquippedItemIds = nullptr;
    Tallies = ScriptRuntime::New<PlayerTallies>();
    Session = ScriptRuntime::New<MatchSessionRecord>();
}

Ref<PlayerSaveRecord> PlayerSaveRecord::FromSerialized(ScriptRuntime::SerializationInfo& info)
{
    Ref<PlayerSaveRecord> record = ScriptRuntime::New<PlayerSaveRecord>();
    record->VisitMembers([&info](const char* name, auto& member) {
        const ScriptRuntime::SerializedValue* value = info.Find(name);
        if (value == nullptr)
            return;
        using Member = std::remove_reference_t<decltype(member)>;
        if constexpr (std::is_same_v<Member, int32_t>)
            member = info.GetInt32(name);
        else
        {
            using Element = typename RecordMemberOf<Member>::element;
            member = ScriptRuntime::StaticRefCast<Element>(info.GetValue(name, ScriptRuntime::ClassOf<Element>()));
        }
    });
    return record;
}

void PlayerSaveRecord::WriteSerialized(ScriptRuntime::SerializationInfo& info) const
{
    const_cast<PlayerSaveRecord*>(this)->VisitMembers([&info](const char* name, auto& member) {
        using Member = std::remove_reference_t<decltype(member)>;
        if constexpr (std::is_same_v<Member, int32_t>)
            info.AddValue(name, member);
        else
            info.AddValue(name, Ref<ScriptRuntime::Object>(member.Get()));
    });
}
} // namespace Game::Figures

NUVRO_SCRIPT_CLASS(Game::Figures::PlayerSaveRecord, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "PlayerSaveRecord")
{
    using Game::Figures::PlayerSaveRecord;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Name", &PlayerSaveRecord::Name);
    c.Field("NextFigureSerial", &PlayerSaveRecord::NextFigureSerial);
    c.Field("Figures", &PlayerSaveRecord::Figures);
    c.Field("TeamSerials", &PlayerSaveRecord::TeamSerials);
    c.Field("BattleTeamSerials", &PlayerSaveRecord::BattleTeamSerials);
    c.Field("DiscoveredFigureIds", &PlayerSaveRecord::DiscoveredFigureIds);
    c.Field("MarkedKeys", &PlayerSaveRecord::MarkedKeys);
    c.Field("UnlockedKeys", &PlayerSaveRecord::UnlockedKeys);
    c.Field("LoadoutItemIds", &PlayerSaveRecord::LoadoutItemIds);
    c.Field("AcquiredItemIds", &PlayerSaveRecord::AcquiredItemIds);
    c.Field("EquippedItemIds", &PlayerSaveRecord::EquippedItemIds);
    c.Field("DayIndex", &PlayerSaveRecord::DayIndex);
    c.Field("TimeOfDay", &PlayerSaveRecord::TimeOfDay);
    c.Field("Stats", &PlayerSaveRecord::Stats);
    c.Field("Inventory", &PlayerSaveRecord::Inventory);
    c.Field("DistrictEntries", &PlayerSaveRecord::DistrictEntries);
    c.Field("ActiveMissions", &PlayerSaveRecord::ActiveMissions);
    c.Field("TimedEvents", &PlayerSaveRecord::TimedEvents);
    c.Field("CompletedMissions", &PlayerSaveRecord::CompletedMissions);
    c.Field("DatedKeys", &PlayerSaveRecord::DatedKeys);
    c.Field("IdListA", &PlayerSaveRecord::IdListA);
    c.Field("TutorialKeys", &PlayerSaveRecord::TutorialKeys);
    c.Field("IdListB", &PlayerSaveRecord::IdListB);
    c.Field("ShopRecords", &PlayerSaveRecord::ShopRecords);
    c.Field("CurrentDailyMission", &PlayerSaveRecord::CurrentDailyMission);
    c.Field("LastDailyMission", &PlayerSaveRecord::LastDailyMission);
    c.Field("ExtraListA", &PlayerSaveRecord::ExtraListA);
    c.Field("ExtraListB", &PlayerSaveRecord::ExtraListB);
    c.Field("ExtraListC", &PlayerSaveRecord::ExtraListC);
    c.Field("ExtraInt", &PlayerSaveRecord::ExtraInt);
    c.Field("RewardQueue", &PlayerSaveRecord::RewardQueue);
    c.Field("ItemCredits", &PlayerSaveRecord::ItemCredits);
    c.Field("Tallies", &PlayerSaveRecord::Tallies);
    c.Field("Coins", &PlayerSaveRecord::Coins);
    c.Field("SecondCurrency", &PlayerSaveRecord::SecondCurrency);
    c.Field("Session", &PlayerSaveRecord::Session);
    c.Field("DiscoveredPaintIds", &PlayerSaveRecord::DiscoveredPaintIds);
}
