#pragma once
// The one search behind the script API's component queries (GetComponent,
// GetComponentInChildren / InParent, GetComponents into an array or a list). The
// requested type is an engine class (matched by native type range), a script class
// (matched by the script instance's class) or an interface (matched by the script
// instance's class, or the script class registered for an engine component's type).

#include <cstdint>

#include "Runtime/BaseClasses/ScriptingTypes.h"

class GameObject;
namespace Nuvro
{
class Component;
}

struct ComponentSearchRecord
{
    GameObject* gameObject = nullptr;
    ScriptingSystemTypeObjectPtr type = nullptr;
    // A script List<T> to fill, or null for an array (or single) result.
    ScriptingObjectPtr resultList = nullptr;
    bool recursive = false;
    bool firstOnly = false;
    bool includeInactive = false;
    int32_t direction = 0;  // 0 down through the children, 1 up through the parents
    bool useTypeAsArrayElement = false;
};

namespace ComponentSearch
{
enum TypeKind : int
{
    kNativeType = 0,
    kScriptClass = 1,
    kInterface = 2,
};

TypeKind ClassifyType(ScriptingClassPtr klass);
// The wrapper of the first match (first only), an array of the matches, or null after
// filling a list or with an exception for the binding to throw.
ScriptingObjectPtr Search(const ComponentSearchRecord& record, ScriptingExceptionPtr* exception);
// The first component of the type on the game object itself; throws what the general
// search returns.
ScriptingObjectPtr GetComponentFastPath(GameObject& gameObject, ScriptingSystemTypeObjectPtr type);
// Writes the wrappers into the list (its items array grown to fit), sets its size and
// bumps its version.
void FillList(ScriptingObjectPtr list, ScriptingClassPtr elementClass, Nuvro::Component* const* found, int count);
} // namespace ComponentSearch
