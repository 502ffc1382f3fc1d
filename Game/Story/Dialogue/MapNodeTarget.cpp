/*
 * Registers the node and value pair with the script runtime as a plain object, not a component,
 * reachable both as fields and through get and set methods.
 */
#include "Game/Story/Dialogue/MapNodeTarget.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Story::MapNodeTarget, ScriptRuntime::Object, "Game.Story.dll", "Game.Story", "MapNodeTarget")
{
    using Game::Story::MapNodeTarget;
    c.Field("node", &MapNodeTarget::node);
    c.Field("value", &MapNodeTarget::value);
    c.Method("get_Node", &MapNodeTarget::get_Node);
    c.Method("set_Node", &MapNodeTarget::set_Node);
    c.Method("get_Value", &MapNodeTarget::get_Value);
    c.Method("set_Value", &MapNodeTarget::set_Value);
}
