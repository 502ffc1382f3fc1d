#pragma once
// Test support: a listener for the battle visuals' events that writes what it hears to
// its log, one line each: "event" (or "other" from a second event), the text of a text event, the id of a skin entry (or
// "none"), "count" and a use count, "stage" for an ability and record, "ability" and the id of a used ability, "collected" for a collected pickup; the shares of meter events and the serials of record events go to lists of their own.

#include <string>
#include <vector>

#include "Game/Abilities/AbilityDefinition.h"
#include "Game/Battle/ActionManager.h"
#include "Game/Battle/BattlePickup.h"
#include "Game/Figures/FigureInstance.h"
#include "Game/Figures/FigureRecords.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Battle
{
class RecordingBattleEvents : public ScriptRuntime::Object
{
public:
    void OnEvent() { m_Log.push_back("event"); }
    void OnText(ScriptRuntime::Ref<System::String> text) { m_Log.push_back(text == nullptr ? std::string("null") : text->ToUtf8()); }
    void OnSkin(ScriptRuntime::Ref<Figures::FigurePaint> entry) { m_Log.push_back(entry == nullptr ? std::string("none") : std::to_string(entry->PaintId)); }

    void OnOther() { m_Log.push_back("other"); }
    void OnStage(ScriptRuntime::Ref<Abilities::AbilityDefinition>, ScriptRuntime::Ref<Figures::FigureStats>) { m_Log.push_back("stage"); }
    void OnAbility(ScriptRuntime::Ref<ActionManager>, ScriptRuntime::Ref<Figures::FigureStats>, ScriptRuntime::Ref<Abilities::AbilityDefinition> ability)
    {
        m_Log.push_back("ability " + std::to_string(ability->Id()));
    }
    void OnShare(float share) { m_Shares.push_back(share); }
    void OnRecord(ScriptRuntime::Ref<Figures::FigureStats> record) { m_Records.push_back(record != nullptr ? record->Uid : -1); }
    void OnStarted(ScriptRuntime::Ref<ActionManager>) { m_Log.push_back("started"); }
    void OnPickupCollected(ScriptRuntime::Ref<PickupCollected> message) { m_Log.push_back(message->Pickup != nullptr ? "collected" : "collected none"); }
    void OnUseCount(ScriptRuntime::Ref<Figures::FigureStats>, ScriptRuntime::Ref<Abilities::AbilityDefinition>, int32_t count) { m_Log.push_back("count " + std::to_string(count)); }

    std::vector<std::string> m_Log;
    std::vector<float> m_Shares;
    // The serials of the records of record events, in order (-1 for none).
    std::vector<int32_t> m_Records;
};
} // namespace Game::Battle
