/*
 * Supplies the generic definitions behind the tuple templates and builds their constructed
 * classes. A template passes its item count, item classes and instance functions to
 * InflateSimpleTuple, which picks the matching definition and leaves the construction to the
 * runtime. The three empty classes serve only as registered definitions; the items themselves live
 * in the templates.
 */
#include "ScriptApi/MeshBuilding/Helpers/SimpleTuple.h"

#include "Platform/ScriptRuntime/ScriptTemplateClasses.h"

namespace Nuvro::MeshBuilding
{
namespace
{
// The generic definitions, whose constructed classes the templates make on demand.
class SimpleTupleOfTwo : public ScriptRuntime::Object
{
};
class SimpleTupleOfThree : public ScriptRuntime::Object
{
};
class SimpleTupleOfFour : public ScriptRuntime::Object
{
};
} // namespace

ScriptRuntime::Class* SimpleTupleDetail::InflateSimpleTuple(int itemCount, const std::vector<ScriptRuntime::Class*>& arguments, uint32_t instanceSize,
                                                            ScriptRuntime::ConstructFunction construct, ScriptRuntime::TraverseFunction traverse)
{
    // Any count other than 2 or 3 selects the four-item definition, so callers must pass 2, 3 or 4
    // with as many arguments.
    ScriptRuntime::Class* definition = itemCount == 2   ? ScriptRuntime::ClassOf<SimpleTupleOfTwo>()
                                       : itemCount == 3 ? ScriptRuntime::ClassOf<SimpleTupleOfThree>()
                                                        : ScriptRuntime::ClassOf<SimpleTupleOfFour>();
    return ScriptRuntime::InflateTemplateClass(definition, arguments, instanceSize, construct, traverse);
}
} // namespace Nuvro::MeshBuilding

// The number after the backquote is .NET's notation for how many type parameters a generic type
// takes.
NUVRO_SCRIPT_CLASS(Nuvro::MeshBuilding::SimpleTupleOfTwo, ScriptRuntime::Object, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "SimpleTuple`2")
{
    c.Builder().GenericDefinition();
}
NUVRO_SCRIPT_CLASS(Nuvro::MeshBuilding::SimpleTupleOfThree, ScriptRuntime::Object, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "SimpleTuple`3")
{
    c.Builder().GenericDefinition();
}
NUVRO_SCRIPT_CLASS(Nuvro::MeshBuilding::SimpleTupleOfFour, ScriptRuntime::Object, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "SimpleTuple`4")
{
    c.Builder().GenericDefinition();
}
