/*
 * Registers the setting record's four fields and three constructors with the script runtime, under
 * the names scripts know them by.
 */
#include "Game/Collection/UnplacedSetting.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Collection::UnplacedSetting, ScriptRuntime::Object, "Game.Collection.dll", "Game.Collection", "UnplacedSetting")
{
    using Game::Collection::UnplacedSetting;
    using ScriptRuntime::Ref;
    c.Field("Name", &UnplacedSetting::Name);
    c.Field("Count", &UnplacedSetting::Count);
    c.Field("Range", &UnplacedSetting::Range);
    c.Field("Value", &UnplacedSetting::Value);
    // ctor is overloaded, so each cast picks one signature; without it the member pointer would be
    // ambiguous.
    c.Method("ctor", static_cast<void (UnplacedSetting::*)()>(&UnplacedSetting::ctor));
    c.Method("ctor", static_cast<void (UnplacedSetting::*)(Ref<System::String>)>(&UnplacedSetting::ctor));
    c.Method("ctor", static_cast<void (UnplacedSetting::*)(Ref<System::String>, int32_t, int32_t)>(&UnplacedSetting::ctor));
}
