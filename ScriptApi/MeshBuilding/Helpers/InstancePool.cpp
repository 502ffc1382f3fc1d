#include "ScriptApi/MeshBuilding/Helpers/InstancePool.h"

namespace Nuvro::MeshBuilding
{
namespace
{
// The generic definition, whose constructed classes the template makes on demand.
class InstancePoolDefinition : public ScriptRuntime::Object
{
};
} // namespace

ScriptRuntime::Class* InstancePoolDetail::InflateInstancePool(ScriptRuntime::Class* element, uint32_t instanceSize, ScriptRuntime::ConstructFunction construct,
                                                              ScriptRuntime::TraverseFunction traverse)
{
    if (element == nullptr)
        return nullptr;
    ScriptRuntime::Class* klass = ScriptRuntime::GetInflatedClass(ScriptRuntime::ClassOf<InstancePoolDefinition>(), {element});
    if (klass == nullptr)
        return nullptr;
    klass->instanceSize = instanceSize;
    klass->construct = construct;
    klass->traverse = traverse;
    return klass;
}
} // namespace Nuvro::MeshBuilding

NUVRO_SCRIPT_CLASS(Nuvro::MeshBuilding::InstancePoolDefinition, ScriptRuntime::Object, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "InstancePool`1")
{
    c.Builder().GenericDefinition();
}
