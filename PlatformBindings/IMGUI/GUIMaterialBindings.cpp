/*
 * Gives scripts the GUI's built-in materials by fetching the native material on each call and
 * answering its script wrapper. Nothing is kept here between calls.
 */
#include "PlatformBindings/IMGUI/GUIMaterialBindings.h"

#include "Modules/IMGUI/GUIClipMaterials.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material/Material.h"
#include "ScriptApi/Calls/IMGUIModule/GUICalls.h"

namespace
{
ScriptingObjectPtr GUI_get_blendMaterial()
{
    // A material that cannot be made arrives here as null and is answered as null, without an
    // exception.
    return Scripting::GetScriptingWrapper(GetGUIBlendMaterial());
}

ScriptingObjectPtr GUI_get_blitMaterial()
{
    return Scripting::GetScriptingWrapper(GetGUIBlitMaterial());
}

ScriptingObjectPtr GUI_get_roundedRectMaterial()
{
    return Scripting::GetScriptingWrapper(GetGUIRoundedRectMaterial());
}

} // namespace

void RegisterGUIMaterialInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(GUICalls, NUVRO_GUI_GUI_MATERIAL_CALLS);
}

void AddGUIMaterialBindingsRegistrar()
{
    // Only hands over the function's address; no call is registered yet.
    AddInternalCallRegistrar(&RegisterGUIMaterialInternalCalls);
}
