/*
 * Binds ConfigRecord to the script class of the same name in Game.Core.dll and ties four script
 * field names to its members.
 */
#include "Game/App/ConfigRecord.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Core::ConfigRecord, ScriptRuntime::Object, "Game.Core.dll", "Game.Core", "ConfigRecord")
{
    using Game::Core::ConfigRecord;
    c.Field("First", &ConfigRecord::First);
    c.Field("Second", &ConfigRecord::Second);
    c.Field("Third", &ConfigRecord::Third);
    c.Field("Text", &ConfigRecord::Text);
}
