/*
 * Passes live engine objects to the engine's Destroy and skips null or dead ones.
 */
#include "ScriptApi/UI/ObjectDisposal.h"

namespace NuvroEngine::UI
{
void ObjectDisposal::DisposeObject(NuvroEngine::Object* object)
{
    if (Ref<NuvroEngine::Object>(object) == nullptr)
        return;
    NuvroEngine::Object::Destroy(object);
}
} // namespace NuvroEngine::UI

