/*
 * Gives scripts the blend, blit and rounded-rectangle GUI materials through three static getters.
 * Each getter asks for the native material, which is made on first use, and returns the script
 * wrapper for it. The getters sit in one table, which can be registered directly or by way of a
 * registrar.
 */
#include "Modules/IMGUI/Bindings/GUIMaterialBindings.h"


#include "Modules/IMGUI/GUIClipMaterials.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material/Material.h"

namespace
{
ScriptingObjectPtr GUI_get_blendMaterial()
{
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

const InternalCallEntry kGUIMaterialCalls[] = {
    NUVRO_INTERNAL_CALL("NuvroEngine.GUI::get_blendMaterial", GUI_get_blendMaterial),
    NUVRO_INTERNAL_CALL("NuvroEngine.GUI::get_blitMaterial", GUI_get_blitMaterial),
    NUVRO_INTERNAL_CALL("NuvroEngine.GUI::get_roundedRectMaterial", GUI_get_roundedRectMaterial),
};
} // namespace

void RegisterGUIMaterialInternalCalls()
{
    // The count is computed from the array, so a new row in the table is registered without a
    // change here.
    RegisterInternalCalls(kGUIMaterialCalls, sizeof(kGUIMaterialCalls) / sizeof(kGUIMaterialCalls[0]));
}

void AddGUIMaterialBindingsRegistrar()
{
    AddInternalCallRegistrar(&RegisterGUIMaterialInternalCalls);
}
