/*
 * Fills one shared object with pointers to physics methods found in the script runtime's metadata.
 * The first call of instance() makes the object; its constructor collects the classes it needs in
 * a QueryClasses and has Bind search the owner class for each query. A class that was not found
 * travels on as null and makes Bind return null, so an absent module needs no branch of its own.
 * The hit classes are settled last, because they depend on which queries were bound.
 */
#include "ScriptApi/UI/PhysicsQueryCache.h"

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace NuvroEngine::UI
{
namespace
{
// Returns the static by reference so that instance() and ResetForTests() can assign it. It owns
// the object until it is reset.
Ref<PhysicsQueryCache>& Instance()
{
    static Ref<PhysicsQueryCache> instance;
    return instance;
}

// One expected parameter. byRef is part of the match, since an output hit and a hit passed by
// value name the same class.
struct ParameterType
{
    ScriptRuntime::Class* klass;
    bool byRef;
};

// The classes the queries name; null when their module is not part of the build.
struct QueryClasses
{
    ScriptRuntime::Class* physics = ScriptRuntime::FindClassByTypeName("NuvroEngine.Physics, NuvroEngine.PhysicsModule");
    ScriptRuntime::Class* physics2D = ScriptRuntime::FindClassByTypeName("NuvroEngine.Physics2D, NuvroEngine.Physics2DModule");
    ScriptRuntime::Class* ray = ScriptRuntime::FindClassByTypeName("NuvroEngine.Ray, NuvroEngine.CoreModule");
    ScriptRuntime::Class* hit = ScriptRuntime::FindClassByTypeName("NuvroEngine.RaycastHit, NuvroEngine.PhysicsModule");
    ScriptRuntime::Class* hit2D = ScriptRuntime::FindClassByTypeName("NuvroEngine.RaycastHit2D, NuvroEngine.Physics2DModule");
    ScriptRuntime::Class* vector2 = ScriptRuntime::FindClassByTypeName("NuvroEngine.Vector2, NuvroEngine.CoreModule");
    ScriptRuntime::Class* single = ScriptRuntime::FindCorlibClass("System", "Single");
    ScriptRuntime::Class* int32 = ScriptRuntime::FindCorlibClass("System", "Int32");
    ScriptRuntime::Class* boolean = ScriptRuntime::FindCorlibClass("System", "Boolean");

    // Passes null through, so a query that involves an array of a missing hit class is turned down
    // by Bind like any other missing type.
    ScriptRuntime::Class* ArrayOf(ScriptRuntime::Class* element) const { return element != nullptr ? ScriptRuntime::GetArrayClass(element, 1) : nullptr; }
};

// The public static operation of the class with that name and exactly these parameter
// types; null when there is none. One of another result is a type error.
const ScriptRuntime::Method* Bind(ScriptRuntime::Class* owner, const char* name, const std::vector<ParameterType>& parameters,
                                  ScriptRuntime::Class* result)
{
    // result is needed even before a match, as the error text below reads its name.
    if (owner == nullptr || result == nullptr)
        return nullptr;
    for (const ParameterType& parameter : parameters)
        if (parameter.klass == nullptr)
            return nullptr;
    for (const ScriptRuntime::Method* method : owner->methods)
    {
        // The access level is a masked field, so it is compared for equality and not tested as a
        // bit. Equal parameter counts let the loop below index both lists with the same i.
        if (method->name != name || (method->flags & ScriptRuntime::kMethodStatic) == 0 || (method->flags & ScriptRuntime::kMethodAccessMask) != ScriptRuntime::kMethodPublic ||
            method->parameters.size() != parameters.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < parameters.size() && same; ++i)
            same = method->parameters[i].klass == parameters[i].klass && method->parameters[i].byRef == parameters[i].byRef;
        if (!same)
            continue;
        // The result is checked after the parameters match, so overloads with other parameters
        // never raise. A result returned by reference counts as another type too.
        if (method->returnType.klass != result || method->returnType.byRef)
            ScriptRuntime::RaiseCorlibException("System", "InvalidCastException",
                                                owner->FullName() + "." + name + " does not return " + result->FullName() + ".");
        return method;
    }
    return nullptr;
}
} // namespace

Ref<PhysicsQueryCache> PhysicsQueryCache::instance()
{
    // If the constructor raises, the assignment is not reached; the static stays null and the next
    // call tries to bind again.
    if (Instance().Get() == nullptr)
        Instance() = ScriptRuntime::New<PhysicsQueryCache>();
    return Instance();
}

void PhysicsQueryCache::ResetForTests()
{
    Instance() = nullptr;
}

void PhysicsQueryCache::ctor()
{
    QueryClasses c;
    // A record of another layout than the one read here leaves that module's queries empty.
    if (c.hit != nullptr && c.hit->valueSize != sizeof(PhysicsHitRecord))
        c.hit = nullptr;
    // This has to happen before the binding below: each 2D query takes or returns this class or
    // its array, so a null here leaves all three unbound.
    if (c.hit2D != nullptr && c.hit2D->valueSize != sizeof(PhysicsHitRecord2D))
        c.hit2D = nullptr;
    // The true marks the output hit. Without the exact types, the overload taking an origin and a
    // direction could be mistaken for this one, as it can have as many parameters.
    raycast3D = Bind(c.physics, "Raycast", {{c.ray, false}, {c.hit, true}, {c.single, false}, {c.int32, false}}, c.boolean);
    raycast2D = Bind(c.physics2D, "Raycast", {{c.vector2, false}, {c.vector2, false}, {c.single, false}, {c.int32, false}}, c.hit2D);
    raycastAll3D = Bind(c.physics, "RaycastAll", {{c.ray, false}, {c.single, false}, {c.int32, false}}, c.ArrayOf(c.hit));
    rayIntersectionAll2D = Bind(c.physics2D, "GetRayIntersectionAll", {{c.ray, false}, {c.single, false}, {c.int32, false}}, c.ArrayOf(c.hit2D));
    rayIntersectionNonAlloc2D =
        Bind(c.physics2D, "GetRayIntersectionNonAlloc", {{c.ray, false}, {c.ArrayOf(c.hit2D), false}, {c.single, false}, {c.int32, false}}, c.int32);
    raycastNonAlloc3D = Bind(c.physics, "RaycastNonAlloc", {{c.ray, false}, {c.ArrayOf(c.hit), false}, {c.single, false}, {c.int32, false}}, c.int32);
    // One bound query is enough to publish the class; the conditional applies to the whole chain
    // of || tests.
    hitClass3D = raycast3D != nullptr || raycastAll3D != nullptr || raycastNonAlloc3D != nullptr ? c.hit : nullptr;
    hitClass2D = raycast2D != nullptr || rayIntersectionAll2D != nullptr || rayIntersectionNonAlloc2D != nullptr ? c.hit2D : nullptr;
}
} // namespace NuvroEngine::UI

NUVRO_SCRIPT_CLASS(NuvroEngine::UI::PhysicsQueryCache, ScriptRuntime::Object, "NuvroEngine.UI.dll", "NuvroEngine.UI", "PhysicsQueryCache")
{
    // Only the instance getter is registered; the method pointers stay plain C++ members.
    c.Method("get_instance", &NuvroEngine::UI::PhysicsQueryCache::instance);
}
