/*
 * Registers the district header's fields and methods with the script runtime; SetDistrict is
 * marked virtual so that the derived looks can override it, and District is kept out of
 * serialization.
 */
#include "Game/Missions/MissionDistrictHeader.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Missions::MissionDistrictHeader, NuvroEngine::NovaBehaviour, "Game.Missions.dll", "Game.Missions", "MissionDistrictHeader")
{
    using Game::Missions::MissionDistrictHeader;
    c.Field("HeaderSprite", &MissionDistrictHeader::HeaderSprite);
    c.Field("District", &MissionDistrictHeader::District, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("SetDistrict", &MissionDistrictHeader::SetDistrict).Virtual();
    c.Method("get_District", &MissionDistrictHeader::get_District);
}
