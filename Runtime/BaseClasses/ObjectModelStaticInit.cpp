// The object model (registry lock, type registry, instance-ID map, per-type sets and
// the Object type) comes up before every other static initialiser that may create
// objects or register types, and goes down after them.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Utilities/StaticInit.h"

namespace
{
StaticInitRegistration s_ObjectModelStaticInit([](void*) { InitializeObjectModel(); }, [](void*) { CleanupObjectModel(); },
                                               kObjectModelStaticInitOrder);
}
