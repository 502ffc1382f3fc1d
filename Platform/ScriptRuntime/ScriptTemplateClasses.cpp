/*
 * Makes the runtime's constructed class for a generic definition and fills in the size,
 * constructor and traversal of its C++ template.
 */
#include "Platform/ScriptRuntime/ScriptTemplateClasses.h"

namespace ScriptRuntime
{
Class* InflateTemplateClass(Class* definition, const std::vector<Class*>& arguments, uint32_t instanceSize, ConstructFunction construct,
                            TraverseFunction traverse)
{
    if (definition == nullptr)
        return nullptr;
    // One missing argument gives up before the runtime is asked to construct anything, so no class
    // is made over a null argument.
    for (Class* argument : arguments)
        if (argument == nullptr)
            return nullptr;
    Class* klass = GetInflatedClass(definition, arguments);
    if (klass == nullptr)
        return nullptr;
    klass->instanceSize = instanceSize;
    klass->construct = construct;
    klass->traverse = traverse;
    klass->flags &= ~kClassAbstract;
    return klass;
}
} // namespace ScriptRuntime
