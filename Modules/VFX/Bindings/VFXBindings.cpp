#include "Modules/VFX/Bindings/VFXBindings.h"

#include <cstdint>

#include "Modules/VFX/Public/VFXEventAttribute.h"
#include "Modules/VFX/Public/VFXManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingNativeObjects.h"

namespace
{
// The address of an attribute the script wrapper owns; zero does nothing.
void VFXEventAttribute_Internal_Destroy(intptr_t attribute)
{
    VFXEventAttribute::Destroy(reinterpret_cast<VFXEventAttribute*>(attribute), kMemDefault);
}

// A null or destroyed camera reaches the manager as none.
void VFXManager_ProcessCamera(ScriptingObjectPtr camera)
{
    if (VFXManager* manager = GetVFXManager())
        manager->ProcessCamera(Scripting::GetNativeOrNull<Camera>(camera));
}

const InternalCallEntry kVFXCalls[] = {
    NUVRO_INTERNAL_CALL("NuvroEngine.Experimental.VFX.VFXEventAttribute::Internal_Destroy", VFXEventAttribute_Internal_Destroy),
    NUVRO_INTERNAL_CALL("NuvroEngine.Experimental.VFX.VFXManager::ProcessCamera", VFXManager_ProcessCamera),
};

struct VFXCallsRegistrar
{
    VFXCallsRegistrar() { AddInternalCallRegistrar(&RegisterVFXInternalCalls); }
} s_VFXCallsRegistrar;
} // namespace

void RegisterVFXInternalCalls()
{
    RegisterInternalCalls(kVFXCalls, sizeof(kVFXCalls) / sizeof(kVFXCalls[0]));
}
