/*
 * Runs one component query: the requested script class is sorted into a kind, a Matcher decides
 * component by component, and a Searcher walks a single object, its descendants or its ancestors
 * while collecting native component pointers. Search drives these steps and turns the pointers
 * into script wrappers after the walk, as one object, an array or the contents of a script list. A
 * null type or a child transform without a game object is reported through the exception
 * parameter, which GetComponentFastPath then raises. The Searcher keeps references to the record
 * and the Matcher, so both must outlive it.
 */
#include "Runtime/Nova/ComponentSearch.h"

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Nova/SerializableManagedRef.h"
#include "Runtime/Scripting/CoreModuleHostEntries.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
// A script List<T>: the items array, the size and the version after the header.
struct ScriptListLayout
{
    // FillList lays this struct over a live list object, so field order and sizes must agree with
    // the runtime's own list; the 16 header bytes put items at offset 16.
    char header[16];
    ScriptingArrayPtr items;
    int32_t size;
    int32_t version;
};

// The requested type, prepared once per search. nativeType is set for kNativeType alone, and klass
// is what the other two kinds compare against.
struct Matcher
{
    ComponentSearch::TypeKind kind;
    ScriptingClassPtr klass;
    const TypeRecord* nativeType;

    bool Matches(Nuvro::Component& component) const
    {
        // Engine types are decided on native type records before any script instance is looked at,
        // so the instance checks below do not apply to them.
        if (kind == ComponentSearch::kNativeType)
            return nativeType != nullptr && component.IsDerivedFrom(nativeType);
        ScriptingClassPtr componentClass = nullptr;
        if (const IManagedObjectHost* host = dynamic_cast<const IManagedObjectHost*>(&component))
        {
            const SerializableManagedRef& reference = host->GetManagedReference();
            ScriptingObjectPtr instance = reference.GetInstance(component);
            // A script component counts only while its instance exists and still points to a
            // native object; otherwise it is passed over even when its class would fit.
            if (instance == nullptr || Scripting::GetCachedPtr(instance) == nullptr)
                return false;
            componentClass = reference.GetScriptClass();
        }
        else if (kind == ComponentSearch::kInterface)
        {
            // Engine components get a script class for interface queries only. In a kScriptClass
            // search componentClass stays null for them, so they cannot match.
            if (const ScriptingManager* manager = GetScriptingManager())
                componentClass = manager->GetClassForNativeType(component.GetType());
        }
        return componentClass != nullptr && ScriptClasses::IsSubclassOf(componentClass, klass);
    }
};

class Searcher
{
public:
    Searcher(const ComponentSearchRecord& record, const Matcher& matcher) : m_Record(record), m_Matcher(matcher), m_Found(kMemTempAlloc) {}

    // False once the search ends (first match found, or a hierarchy still loading).
    bool Test(GameObject& gameObject)
    {
        for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            Nuvro::Component* component = gameObject.GetComponentAt(i);
            if (!m_Matcher.Matches(*component))
                continue;
            // Stored before the firstOnly check, so that the match which ends the search is
            // found[0] for Search.
            m_Found.push_back(component);
            if (m_Record.firstOnly)
                return false;
        }
        return true;
    }

    // Depth first, each object before its children. The starting object is tested whatever its
    // active state, and false travels up through all levels to stop the walk.
    bool Descend(GameObject& gameObject, ScriptingExceptionPtr* exception)
    {
        if (!Test(gameObject))
            return false;
        Transform* transform = gameObject.QueryComponent<Transform>();
        if (transform == nullptr)
            return true;
        for (Transform* child : transform->GetChildrenInternal())
        {
            GameObject* childObject = child->GetGameObject();
            if (childObject == nullptr)
            {
                if (exception != nullptr)
                    *exception = Scripting::CreateInvalidOperationException(
                        "Accessing game object transform hiearchy before loading of scene has completed. This is not allowed.");
                // Separates this stop from a first match, which also returns false; Search then
                // drops whatever was collected before.
                m_Failed = true;
                return false;
            }
            // The child's own flag is enough here, since skipping a child leaves out its whole
            // subtree, including descendants whose own flag is set.
            if (!childObject->IsActive() && !m_Record.includeInactive)
                continue;
            if (!Descend(*childObject, exception))
                return false;
        }
        return true;
    }

    void Ascend(GameObject& gameObject)
    {
        for (GameObject* current = &gameObject; current != nullptr;)
        {
            // An inactive level is left untested but does not end the climb, unlike in Descend,
            // where it cuts off the branch.
            if ((m_Record.includeInactive || current->IsActiveInHierarchy()) && !Test(*current))
                return;
            Transform* transform = current->QueryComponent<Transform>();
            Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
            current = parent != nullptr ? parent->GetGameObject() : nullptr;
        }
    }

    dynamic_array<Nuvro::Component*>& Found() { return m_Found; }
    bool Failed() const { return m_Failed; }

private:
    const ComponentSearchRecord& m_Record;
    const Matcher& m_Matcher;
    dynamic_array<Nuvro::Component*> m_Found;
    bool m_Failed = false;
};

Matcher MakeMatcher(ScriptingClassPtr klass)
{
    Matcher matcher{ComponentSearch::ClassifyType(klass), klass, nullptr};
    // ClassifyType returns kNativeType only when a manager exists, so the manager can be used here
    // without a null check.
    if (matcher.kind == ComponentSearch::kNativeType)
        matcher.nativeType = GetScriptingManager()->GetNativeTypeFromClass(klass);
    return matcher;
}
} // namespace

namespace ComponentSearch
{
TypeKind ClassifyType(ScriptingClassPtr klass)
{
    const ScriptingManager* manager = GetScriptingManager();
    if (manager != nullptr && manager->GetNativeTypeFromClass(klass) != nullptr)
        return kNativeType;
    return Scripting::ClassIsInterface(klass) ? kInterface : kScriptClass;
}

ScriptingObjectPtr Search(const ComponentSearchRecord& record, ScriptingExceptionPtr* exception)
{
    // Cleared first, so a caller can tell failure from an empty result by looking at the exception
    // afterwards.
    if (exception != nullptr)
        *exception = nullptr;
    ScriptingClassPtr klass = Scripting::ClassFromSystemType(record.type);
    if (klass == nullptr)
    {
        if (exception != nullptr)
            *exception = Scripting::CreateArgumentException("Type cannot be null.");
        return nullptr;
    }
    if (record.gameObject == nullptr)
        return nullptr;
    const Matcher matcher = MakeMatcher(klass);
    Searcher searcher(record, matcher);
    if (!record.recursive)
        searcher.Test(*record.gameObject);
    else if (record.direction == 1)
        searcher.Ascend(*record.gameObject);
    else
        searcher.Descend(*record.gameObject, exception);
    if (searcher.Failed())
        return nullptr;

    dynamic_array<Nuvro::Component*>& found = searcher.Found();
    // firstOnly takes precedence over resultList: a single result returns here and leaves the list
    // unwritten.
    if (record.firstOnly)
        return found.empty() ? nullptr : Scripting::GetScriptingWrapper(found[0]);
    ScriptingClassPtr elementClass = record.useTypeAsArrayElement ? klass : nullptr;
    // Without the flag the result is typed as the script class registered for the base component
    // type, whatever class was asked for.
    if (elementClass == nullptr)
    {
        const ScriptingManager* manager = GetScriptingManager();
        elementClass = manager != nullptr ? manager->GetClassForNativeType(Nuvro::Component::GetTypeStatic()) : nullptr;
    }
    if (record.resultList != nullptr)
    {
        FillList(record.resultList, elementClass, found.data(), int(found.size()));
        return nullptr;
    }
    dynamic_array<ScriptingObjectPtr> wrappers(kMemTempAlloc);
    wrappers.reserve(found.size());
    for (Nuvro::Component* component : found)
        wrappers.push_back(Scripting::GetScriptingWrapper(component));
    return Scripting::NewObjectArrayFromList(wrappers.data(), int(wrappers.size()), elementClass);
}

ScriptingObjectPtr GetComponentFastPath(GameObject& gameObject, ScriptingSystemTypeObjectPtr type)
{
    ScriptingClassPtr klass = Scripting::ClassFromSystemType(type);
    const ScriptingManager* manager = GetScriptingManager();
    // Engine types skip the general search and ask the game object directly; script classes and
    // interfaces fall through to a non-recursive Search.
    if (klass != nullptr && manager != nullptr)
        if (const TypeRecord* nativeType = manager->GetNativeTypeFromClass(klass))
            return Scripting::GetScriptingWrapper(gameObject.QueryComponentByType(nativeType));
    ComponentSearchRecord record;
    record.gameObject = &gameObject;
    record.type = type;
    record.firstOnly = true;
    record.includeInactive = true;
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr found = Search(record, &exception);
    if (exception != nullptr)
        Scripting::RaiseException(exception);
    return found;
}

void FillList(ScriptingObjectPtr list, ScriptingClassPtr elementClass, Nuvro::Component* const* found, int count)
{
    ScriptListLayout& layout = *reinterpret_cast<ScriptListLayout*>(list);
    // A large enough items array is reused: five slots and one match keep the array, while five
    // slots and six matches replace it with one of six.
    if (Scripting::GetArrayLength(layout.items) < count)
        ScriptRuntime::StoreReference(reinterpret_cast<ScriptRuntime::Object**>(&layout.items), Scripting::NewArray(elementClass, sizeof(void*), count));
    for (int i = 0; i < count; ++i)
        Scripting::SetArrayElementPointer(layout.items, i, Scripting::GetScriptingWrapper(found[i]));
    // The size may shrink as well as grow, and zero matches make the list empty.
    layout.size = count;
    ++layout.version;
}
} // namespace ComponentSearch
