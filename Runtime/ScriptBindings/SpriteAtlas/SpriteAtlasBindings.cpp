#include "Runtime/ScriptBindings/SpriteAtlas/SpriteAtlasBindings.h"

#include <cstdint>

#include "Runtime/2D/SpriteAtlasManagerInterface.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"

namespace
{
// The native object's instance ID, 0 for a null wrapper or one whose object is gone.
int32_t InstanceIDOf(ScriptingObjectPtr wrapper)
{
    const Object* native = wrapper != nullptr ? static_cast<const Object*>(Scripting::GetCachedPtr(wrapper)) : nullptr;
    return native != nullptr ? native->GetInstanceID() : 0;
}

void SpriteAtlasManager_Register(ScriptingObjectPtr atlas)
{
    if (ISpriteAtlasManager* manager = GetSpriteAtlasManager())
        manager->Register(InstanceIDOf(atlas));
}

bool SpriteAtlas_CanBindTo(ScriptingObjectPtr self, ScriptingObjectPtr sprite)
{
    const int32_t atlas = InstanceIDOf(self);
    if (atlas == 0)
        Scripting::RaiseNullReference();
    ISpriteAtlasManager* manager = GetSpriteAtlasManager();
    return manager != nullptr && manager->CanBindTo(atlas, InstanceIDOf(sprite));
}

const InternalCallEntry kSpriteAtlasCalls[] = {
    NUVRO_INTERNAL_CALL("NuvroEngine.U2D.SpriteAtlasManager::Register", SpriteAtlasManager_Register),
    NUVRO_INTERNAL_CALL("NuvroEngine.U2D.SpriteAtlas::CanBindTo", SpriteAtlas_CanBindTo),
};
} // namespace

void RegisterSpriteAtlasInternalCalls()
{
    RegisterInternalCalls(kSpriteAtlasCalls, sizeof(kSpriteAtlasCalls) / sizeof(kSpriteAtlasCalls[0]));
}

void AddSpriteAtlasBindingsRegistrar()
{
    AddInternalCallRegistrar(&RegisterSpriteAtlasInternalCalls);
}
