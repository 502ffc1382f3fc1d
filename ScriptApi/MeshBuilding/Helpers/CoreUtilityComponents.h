/*
 * Both game-object overloads reduce their input to an array of transforms and pass it to the
 * transform overload, which does the gathering. That overload collects into a growing list,
 * because the total is known only once the last transform has been asked, and then copies the list
 * into an array of the exact size. A missing array or a null entry raises the null-reference error
 * instead of being skipped.
 */
#pragma once
// CoreUtility.GetComponents<T>: the components of a type on each of a list of transforms
// or game objects, gathered into one array in input order.

#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/MeshBuilding/Helpers/CoreUtility.h"

namespace Nuvro::MeshBuilding
{
template<typename T>
ArrayRef<ScriptRuntime::Ref<T>> CoreUtility::GetComponents(const ArrayRef<ScriptRuntime::Ref<NuvroEngine::Transform>>& transforms)
{
    using List = System::Collections::Generic::List<ScriptRuntime::Ref<T>>;
    ScriptRuntime::Ref<List> gathered = ScriptRuntime::New<List>();
    ScriptRuntime::Ref<List> found = ScriptRuntime::New<List>();
    for (const ScriptRuntime::Ref<NuvroEngine::Transform>& transform : CoreUtilityDetail::Deref(transforms))
    {
        if (transform.Get() == nullptr)
            ScriptRuntime::ThrowNullReferenceException();
        // One list serves the whole loop, so this relies on the call replacing the previous
        // contents; leftovers would be gathered a second time below.
        transform->template GetComponents<T>(found);
        for (const ScriptRuntime::Ref<T>& component : *found.Get())
            gathered->Add(component);
    }
    ArrayRef<ScriptRuntime::Ref<T>> result = ScriptRuntime::NewArray<ScriptRuntime::Ref<T>>(gathered->Count());
    for (int32_t i = 0; i < gathered->Count(); ++i)
        (*result.Get())[i] = (*gathered.Get())[i];
    return result;
}

template<typename T>
ArrayRef<ScriptRuntime::Ref<T>> CoreUtility::GetComponents(const ArrayRef<ScriptRuntime::Ref<NuvroEngine::GameObject>>& gameObjects)
{
    ScriptRuntime::Array<ScriptRuntime::Ref<NuvroEngine::GameObject>>& source = CoreUtilityDetail::Deref(gameObjects);
    ArrayRef<ScriptRuntime::Ref<NuvroEngine::Transform>> transforms = ScriptRuntime::NewArray<ScriptRuntime::Ref<NuvroEngine::Transform>>(source.Length());
    // The array is filled completely before the gathering starts, so a null game object at any
    // position raises before a single component is asked for.
    for (int32_t i = 0; i < source.Length(); ++i)
    {
        if (source[i].Get() == nullptr)
            ScriptRuntime::ThrowNullReferenceException();
        (*transforms.Get())[i] = source[i]->transform();
    }
    return GetComponents<T>(transforms);
}

template<typename T>
ArrayRef<ScriptRuntime::Ref<T>> CoreUtility::GetComponents(NuvroEngine::GameObject& gameObject)
{
    ArrayRef<ScriptRuntime::Ref<NuvroEngine::Transform>> single = ScriptRuntime::NewArray<ScriptRuntime::Ref<NuvroEngine::Transform>>(1);
    (*single.Get())[0] = gameObject.transform();
    return GetComponents<T>(single);
}
} // namespace Nuvro::MeshBuilding
