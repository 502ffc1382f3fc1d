/*
 * Registers the mission entry widget with the script runtime, marking the four calls the HUD makes
 * on an entry as virtual so that the derived looks can override them.
 */
#include "Game/Missions/MissionEntryWidget.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Missions::MissionEntryWidget, NuvroEngine::NovaBehaviour, "Game.Missions.dll", "Game.Missions", "MissionEntryWidget")
{
    using Game::Missions::MissionEntryWidget;
    c.Field("MissionId", &MissionEntryWidget::MissionId, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("SetMission", &MissionEntryWidget::SetMission).Virtual();
    c.Method("ShowNoMission", &MissionEntryWidget::ShowNoMission).Virtual();
    c.Method("PlayReveal", &MissionEntryWidget::PlayReveal).Virtual();
    c.Method("OnListScrolled", &MissionEntryWidget::OnListScrolled).Virtual();
    // The hook belongs to a live subscription, so like MissionId it is not serialized.
    c.Field("ScrollHook", &MissionEntryWidget::ScrollHook, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("get_MissionId", &MissionEntryWidget::get_MissionId);
}
