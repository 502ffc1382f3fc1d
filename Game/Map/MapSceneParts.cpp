/*
 * Tracks the current day-phase presentation, finds the object that a display widget shows or
 * hides, and registers the base classes of the map's scene pieces with the script runtime. A
 * derived day-phase controller calls the protected BecomeCurrent and LeaveCurrent, and other code
 * reads the result through Current. The latest BecomeCurrent wins, and a controller that has been
 * replaced cannot clear its successor.
 */
#include "Game/Map/MapSceneParts.h"

#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Map
{
namespace
{
ScriptRuntime::RunObject<DayPhaseController> s_DayPhaseController;
} // namespace

ScriptRuntime::Ref<DayPhaseController> DayPhaseController::Current()
{
    return ScriptRuntime::Ref<DayPhaseController>(s_DayPhaseController.Get());
}

void DayPhaseController::ResetStatics()
{
    s_DayPhaseController.Clear();
}

void DayPhaseController::BecomeCurrent()
{
    s_DayPhaseController.Set(ScriptRuntime::Ref<DayPhaseController>(this));
}

void DayPhaseController::LeaveCurrent()
{
    // If A becomes current, then B does, and A leaves last, Get returns B, which is not A, so B
    // stays. Without the test A's late leave would empty the slot while B is still in use.
    if (s_DayPhaseController.Get() == this)
        s_DayPhaseController.Clear();
}

ScriptRuntime::Ref<NuvroEngine::GameObject> HudWidget::ShownObject()
{
    // Goes up one level only: for a widget on an object C under B under A, the result is B. A
    // widget at the top of its hierarchy has no parent and gives null, which callers must allow
    // for.
    ScriptRuntime::Ref<NuvroEngine::Transform> parent = transform()->parent();
    return parent != nullptr ? parent->gameObject() : nullptr;
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::OccluderFader, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "OccluderFader")
{
    c.Field("Suspended", &Game::Map::OccluderFader::Suspended);
    c.Method("RestoreAll", &Game::Map::OccluderFader::RestoreAll).Virtual();
    c.Method("AddTarget", &Game::Map::OccluderFader::AddTarget).Virtual();
    c.Method("RemoveTarget", &Game::Map::OccluderFader::RemoveTarget).Virtual();
}

NUVRO_SCRIPT_CLASS(Game::Map::MapNodeBase, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "MapNodeBase")
{
    c.Method("IsTemporaryNode", &Game::Map::MapNodeBase::IsTemporaryNode).Virtual();
    c.Method("set_IsStop", &Game::Map::MapNodeBase::set_IsStop).Virtual();
    // Filled on first use by NodeTransform, which asks the engine again only while this is null,
    // so code that reads the field directly may still find it empty.
    c.Field("CachedTransform", &Game::Map::MapNodeBase::CachedTransform);
    c.Field("Number", &Game::Map::MapNodeBase::Number);
    // The flags keep occupancy out of the serialized data, unlike Number above; it is state of the
    // running scene, set through SetOccupied.
    c.Field("Occupied", &Game::Map::MapNodeBase::Occupied, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("SetOccupied", &Game::Map::MapNodeBase::SetOccupied);
}

NUVRO_SCRIPT_CLASS(Game::Map::MapNodeRecord, ScriptRuntime::Object, "Game.Map.dll", "Game.Map", "MapNodeRecord")
{
    // Marks this plain object class as serializable; no other class registered here sets the flag.
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Node", &Game::Map::MapNodeRecord::Node);
}

NUVRO_SCRIPT_CLASS(Game::Map::MapPathfinderBase, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "MapPathfinderBase")
{
    // With the base form alone WalkTo and CanReach return false, so an arrival action handed to
    // WalkTo is never run, while AcceptsInput and HasAvatarAnimation return true.
    c.Method("StopWalk", &Game::Map::MapPathfinderBase::StopWalk).Virtual();
    c.Method("AvatarNode", &Game::Map::MapPathfinderBase::AvatarNode).Virtual();
    c.Method("SetAvatarNode", &Game::Map::MapPathfinderBase::SetAvatarNode).Virtual();
    c.Method("WalkTo", &Game::Map::MapPathfinderBase::WalkTo).Virtual();
    c.Method("CanReach", &Game::Map::MapPathfinderBase::CanReach).Virtual();
    c.Method("TurnTowards", &Game::Map::MapPathfinderBase::TurnTowards).Virtual();
    c.Method("SpeakVoiceLine", &Game::Map::MapPathfinderBase::SpeakVoiceLine).Virtual();
    c.Method("AcceptsInput", &Game::Map::MapPathfinderBase::AcceptsInput).Virtual();
    c.Method("HasAvatarAnimation", &Game::Map::MapPathfinderBase::HasAvatarAnimation).Virtual();
    c.Method("SetAvatarFlipped", &Game::Map::MapPathfinderBase::SetAvatarFlipped).Virtual();
    c.Method("SnapToNearestNode", &Game::Map::MapPathfinderBase::SnapToNearestNode).Virtual();
}

NUVRO_SCRIPT_CLASS(Game::Map::HudWidget, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "HudWidget")
{
    c.Field("Target", &Game::Map::HudWidget::Target);
    c.Field("Input", &Game::Map::HudWidget::Input);
    c.Field("Locked", &Game::Map::HudWidget::Locked);
    c.Field("Unlocked", &Game::Map::HudWidget::Unlocked);
}

NUVRO_SCRIPT_CLASS(Game::Map::DayPhaseController, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "DayPhaseController")
{
    c.Method("SwitchToDay", &Game::Map::DayPhaseController::SwitchToDay).Virtual();
    c.Method("SwitchToNight", &Game::Map::DayPhaseController::SwitchToNight).Virtual();
}

NUVRO_SCRIPT_CLASS(Game::Map::HudPanel, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "HudPanel")
{
    // The base Show and Hide never set this, so a derived panel has to do it once its set-up is
    // done.
    c.Field("Initialised", &Game::Map::HudPanel::Initialised);
    c.Method("Show", &Game::Map::HudPanel::Show).Virtual();
    c.Method("Hide", &Game::Map::HudPanel::Hide).Virtual();
}
