/*
 * Makes the script class of a pool for one element type. The registration marks
 * InstancePoolDefinition as a generic definition, and InflateInstancePool constructs a class from
 * it with the element class as its argument. Size, construct and traverse functions come from the
 * template, which knows the element type.
 */
#include "ScriptApi/MeshBuilding/Helpers/InstancePool.h"

#include "Platform/ScriptRuntime/ScriptTemplateClasses.h"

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
    return ScriptRuntime::InflateTemplateClass(ScriptRuntime::ClassOf<InstancePoolDefinition>(), {element}, instanceSize, construct, traverse);
}
} // namespace Nuvro::MeshBuilding

NUVRO_SCRIPT_CLASS(Nuvro::MeshBuilding::InstancePoolDefinition, ScriptRuntime::Object, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "InstancePool`1")
{
    c.Builder().GenericDefinition();
}
