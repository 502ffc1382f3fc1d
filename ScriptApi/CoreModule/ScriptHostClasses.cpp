/*
 * Implements the engine's exception constructors and the queries that read attributes from a
 * script class. A query turns the type object it receives into a runtime class, then either walks
 * from that class towards the behaviour base with a visitor or asks the runtime for inherited
 * attributes. A visitor returns false to end the walk early. A null type is accepted throughout
 * and gives the same answer as a class without attributes: false, 0 or null. The registrations at
 * the end expose four of the queries to scripts.
 */
#include "ScriptApi/CoreModule/ScriptHostClasses.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/ComponentAttributes.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace NuvroEngine
{
// m_HResult is declared by this class, so the base constructor does not fill it; each overload has
// to set it itself.
void NuvroException::ctor()
{
    System::Exception::ctor(System::String::New("An engine operation failed."));
    m_HResult = kResultCode;
}

void NuvroException::ctor(Ref<System::String> message)
{
    System::Exception::ctor(std::move(message));
    m_HResult = kResultCode;
}

namespace
{
// Passes null through, so a null type becomes a null class, for which the walk below makes no
// visits.
ScriptRuntime::Class* ClassOfType(const Ref<ScriptRuntime::Object>& type)
{
    return type.Get() != nullptr ? ScriptRuntime::ClassFromTypeObject(type.Get()) : nullptr;
}

Ref<ScriptRuntime::Object> TypeObjectOrNull(ScriptRuntime::Class* klass)
{
    return Ref<ScriptRuntime::Object>(klass != nullptr ? ScriptRuntime::GetTypeObject(klass) : nullptr);
}

// The walk over a class and its bases, ending before the script behaviour base.
template<typename Visit>
void WalkToBehaviourBase(ScriptRuntime::Class* klass, Visit visit)
{
    // The base is compared before the visit, so it is never visited, and passing the base itself
    // gives no visits. The null check ends the walk for classes that do not derive from it.
    const ScriptRuntime::Class* behaviourBase = ScriptRuntime::ClassOf<NovaBehaviour>();
    for (ScriptRuntime::Class* current = klass; current != nullptr && current != behaviourBase; current = current->parent)
        if (!visit(current))
            return;
}

// The attribute on the class or one of its bases.
bool IsDefinedInherited(const ScriptRuntime::Class* klass, const ScriptRuntime::Class* attribute)
{
    // Unlike the walk above, this goes up to the root, so an attribute on the behaviour base or
    // higher counts too.
    for (const ScriptRuntime::Class* current = klass; current != nullptr; current = current->parent)
        if (ScriptRuntime::HasAttribute(current->attributes, attribute))
            return true;
    return false;
}
} // namespace

bool AttributeHelperEngine::CheckIsEditorScript(Ref<ScriptRuntime::Object> type)
{
    bool editorScript = false;
    // Stops at the first class with a non-zero mode; going on would let a base without the
    // attribute overwrite the answer.
    WalkToBehaviourBase(ClassOfType(type), [&](ScriptRuntime::Class* current) {
        editorScript = GetExecuteMode(current) > 0;
        return !editorScript;
    });
    return editorScript;
}

int32_t AttributeHelperEngine::GetExecuteMode(ScriptRuntime::Class* klass)
{
    if (klass == nullptr)
        return 0;
    // Tested before the edit-mode attribute, so a class carrying both answers 2.
    if (ScriptRuntime::HasAttribute(klass->attributes, ScriptRuntime::ClassOf<ExecuteAlways>()))
        return 2;
    if (ScriptRuntime::HasAttribute(klass->attributes, ScriptRuntime::ClassOf<ExecuteInEditMode>()))
        return 1;
    return 0;
}

int32_t AttributeHelperEngine::GetDefaultExecutionOrderFor(Ref<ScriptRuntime::Object> type)
{
    // The lookup includes inherited attributes, so no walk is needed. An explicit order of 0 gives
    // the same answer as no attribute.
    Ref<DefaultExecutionOrder> attribute = GetCustomAttributeOfType<DefaultExecutionOrder>(ClassOfType(type));
    return attribute.Get() != nullptr ? attribute->order() : 0;
}

Ref<ScriptRuntime::Object> AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(Ref<ScriptRuntime::Object> type)
{
    ScriptRuntime::Class* result = nullptr;
    WalkToBehaviourBase(ClassOfType(type), [&](ScriptRuntime::Class* current) {
        // Keeps walking after a match, so the last one wins. With C deriving from B and B from A,
        // an attribute on B matches for C and B but not for A, and the answer is B.
        if (IsDefinedInherited(current, ScriptRuntime::ClassOf<SingleInstanceComponentAttribute>()))
            result = current;
        return true;
    });
    return TypeObjectOrNull(result);
}

Ref<ScriptRuntime::Array<Ref<ScriptRuntime::Object>>> AttributeHelperEngine::GetRequiredComponents(Ref<ScriptRuntime::Object> type)
{
    using TypeArray = ScriptRuntime::Array<Ref<ScriptRuntime::Object>>;
    ScriptRuntime::Class* klass = ClassOfType(type);
    if (klass == nullptr)
        return nullptr;
    const ScriptRuntime::Class* behaviourBase = ScriptRuntime::ClassOf<NovaBehaviour>();
    // Kept apart from the list being empty: attributes whose types are all null can still lead to
    // an empty array, while no attribute at all leads to null.
    bool listed = false;
    std::vector<Ref<ScriptRuntime::Object>> list;
    Ref<TypeArray> direct;
    WalkToBehaviourBase(klass, [&](ScriptRuntime::Class* current) {
        // False leaves out inherited attributes. The walk visits the bases itself, and including
        // them would list their types once more for each derived class.
        const std::vector<Ref<ScriptRuntime::Object>> attributes =
            ScriptRuntime::GetCustomAttributes(current, ScriptRuntime::ClassOf<RequiredComponentsAttribute>(), false);
        for (const Ref<ScriptRuntime::Object>& object : attributes)
        {
            const RequiredComponentsAttribute& attribute = static_cast<const RequiredComponentsAttribute&>(*object.Get());
            const Ref<ScriptRuntime::Object> types[3] = {attribute.m_Type0, attribute.m_Type1, attribute.m_Type2};
            // One attribute on a class right above the behaviour base answers as it is.
            if (!listed && attributes.size() == 1 && current->parent == behaviourBase)
            {
                // Also reached from a derived class that has no such attribute of its own, since
                // nothing is listed yet. The array always has three slots: one required type gives
                // that type and two nulls.
                direct = ScriptRuntime::NewArray<Ref<ScriptRuntime::Object>>(3);
                for (int32_t i = 0; i < 3; ++i)
                    (*direct)[i] = types[i];
                return false;
            }
            listed = true;
            for (const Ref<ScriptRuntime::Object>& required : types)
                if (required.Get() != nullptr)
                    list.push_back(required);
        }
        return true;
    });
    // Must come before the check of listed, which is still false on this path and would turn the
    // answer into null.
    if (direct.Get() != nullptr)
        return direct;
    if (!listed)
        return nullptr;
    // Duplicates stay: a type required by both a class and its base appears twice.
    Ref<TypeArray> result = ScriptRuntime::NewArray<Ref<ScriptRuntime::Object>>(int32_t(list.size()));
    for (size_t i = 0; i < list.size(); ++i)
        (*result)[int32_t(i)] = list[i];
    return result;
}
} // namespace NuvroEngine

using NuvroEngine::AttributeHelperEngine;
using NuvroEngine::NuvroException;

NUVRO_SCRIPT_CLASS(NuvroException, System::Exception, "NuvroEngine.CoreModule.dll", "NuvroEngine", "NuvroException")
{
    // Scripts see the field as private, although the C++ member is public.
    c.Field("m_HResult", &NuvroException::m_HResult, ScriptRuntime::kFieldPrivate);
}
NUVRO_SCRIPT_CLASS(AttributeHelperEngine, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "AttributeHelperEngine")
{
    c.Method("CheckIsEditorScript", &AttributeHelperEngine::CheckIsEditorScript);
    c.Method("GetDefaultExecutionOrderFor", &AttributeHelperEngine::GetDefaultExecutionOrderFor);
    c.Method("GetParentTypeDisallowingMultipleInclusion", &AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion);
    c.Method("GetRequiredComponents", &AttributeHelperEngine::GetRequiredComponents);
}
