/*
 * Resolves script classes and methods from names, in layers: a path lookup splits off the
 * outermost class, an assembly lookup finds it through the core library or the script manager, and
 * nested types are then followed segment by segment. Method lookups funnel into one search that
 * walks from a class to its bases and tests each class's methods in declaration order. Misses
 * travel through the layers as null, so a missing class simply becomes a missing method. The
 * variants that log do so once, at the outermost call.
 */
#include "Runtime/Scripting/ScriptingClassLookup.h"

#include <cstring>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Utilities/Word.h"

using ScriptRuntime::Class;
using ScriptRuntime::Method;

namespace Scripting
{
namespace
{
// Keeps null out of the %s arguments of the messages and out of the namespace arguments; a null
// namespace is therefore looked up as the empty one.
const char* Text(const char* text)
{
    return text != nullptr ? text : "";
}

// The whole file name must match, case included: "corlib" without its extension goes to the script
// manager instead.
bool IsCorlibAssembly(const char* assembly)
{
    return std::strcmp(assembly, "corlib.dll") == 0;
}

// The first method of the class itself that passes the filters; null when none does.
ScriptingMethodPtr FindDeclaredMethod(const Class* klass, const char* name, int parameterCount, int searchFlags)
{
    // The declared-only bit is masked out because it steers the walk over the bases in
    // FindMethodWithOptions, not the test of a single method.
    const int filters = searchFlags & (kMethodSearchInstanceOnly | kMethodSearchStaticOnly | kMethodSearchNoParameters);
    // Declaration order breaks ties: with any count allowed, the first overload of that name wins.
    for (const Method* method : klass->methods)
    {
        if (method->name != name)
            continue;
        if (parameterCount != -1 && method->ParameterCount() != parameterCount)
            continue;
        if (method->generic && !method->inflated)
            continue;
        // Each set bit is a further condition, so instance-only together with static-only matches
        // nothing.
        if (filters != 0)
        {
            if ((filters & kMethodSearchInstanceOnly) != 0 && !method->IsInstance())
                continue;
            if ((filters & kMethodSearchStaticOnly) != 0 && method->IsInstance())
                continue;
            if ((filters & kMethodSearchNoParameters) != 0 && method->ParameterCount() > 0)
                continue;
        }
        return method;
    }
    return nullptr;
}
}

ScriptingClassPtr FindClassInAssembly(const char* assembly, const char* nameSpace, const char* name)
{
    if (assembly == nullptr || name == nullptr)
        return nullptr;
    // Handled before the manager is asked for, so core library classes resolve even while no
    // manager exists.
    if (IsCorlibAssembly(assembly))
        return ScriptRuntime::FindCorlibClass(Text(nameSpace), name);
    const NovaManager* manager = GetNovaManagerPtr();
    return manager != nullptr ? manager->FindClassInAssembly(assembly, Text(nameSpace), name) : nullptr;
}

ScriptingClassPtr FindClass(const char* assembly, const char* nameSpace, const char* name)
{
    if (name == nullptr)
        return nullptr;
    const char* slash = std::strchr(name, '/');
    if (slash == nullptr)
        return FindClassInAssembly(assembly, nameSpace, name);

    // The first segment needs a terminated copy, since in the caller's text it runs on into '/'.
    // For "PreUpdate/UpdateVideo" the copy is "PreUpdate" and the walk starts at "UpdateVideo".
    core::string first(std::string_view(name, static_cast<size_t>(slash - name)), kMemTempAlloc);
    ScriptingClassPtr current = FindClassInAssembly(assembly, nameSpace, first.c_str());
    const char* segment = slash + 1;
    // One round per nested segment. For "A/B/C" the first round looks for B in A, the second for C
    // in B, and the missing further slash ends the loop. A segment that isn't found sets the class
    // to null, so the rest of the path is not tried.
    while (current != nullptr)
    {
        const char* end = std::strchr(segment, '/');
        size_t length = end != nullptr ? static_cast<size_t>(end - segment) : std::strlen(segment);
        // A view with an explicit length compares just this segment without copying it.
        std::string_view wanted(segment, length);
        ScriptingClassPtr next = nullptr;
        for (Class* nested : current->nestedTypes)
            if (nested->name == wanted)
            {
                next = nested;
                break;
            }
        current = next;
        if (end == nullptr)
            break;
        segment = end + 1;
    }
    return current;
}

ScriptingClassPtr FindRequiredClass(const char* assembly, const char* nameSpace, const char* name)
{
    ScriptingClassPtr klass = FindClass(assembly, nameSpace, name);
    if (klass == nullptr)
        ErrorString(FormatString("Unable to find type [%s]%s.%s", Text(assembly), Text(nameSpace), Text(name)).c_str());
    return klass;
}

ScriptingMethodPtr FindMethod(const char* assembly, const char* nameSpace, const char* className, const char* methodName)
{
    // A class that isn't found needs no check here: the walk over a null class has no rounds and
    // gives null.
    return GetMethodByNameAnyParams(FindClass(assembly, nameSpace, className), methodName);
}

ScriptingMethodPtr FindRequiredMethod(const char* assembly, const char* nameSpace, const char* className, const char* methodName)
{
    ScriptingMethodPtr method = FindMethod(assembly, nameSpace, className, methodName);
    if (method == nullptr)
        ErrorString(FormatString("Unable to find method %s in [%s]%s.%s", Text(methodName), Text(assembly), Text(nameSpace), Text(className)).c_str());
    return method;
}

// The class name is not split at '/', so a nested path finds nothing through this call.
ScriptingMethodPtr FindMethodInAssembly(const char* assembly, const char* nameSpace, const char* className, const char* methodName)
{
    return GetMethodByNameAnyParams(FindClassInAssembly(assembly, nameSpace, className), methodName);
}

ScriptingClassPtr FindCorlibClass(const char* nameSpace, const char* name)
{
    // Asks the runtime only once it is initialized; before that the lookup counts as a miss and is
    // logged like one.
    ScriptingClassPtr klass = ScriptRuntime::IsInitialized() && name != nullptr ? ScriptRuntime::FindCorlibClass(Text(nameSpace), name) : nullptr;
    if (klass == nullptr)
        ErrorString(FormatString("Unable to find corlib type %s.%s", Text(nameSpace), Text(name)).c_str());
    return klass;
}

ScriptingMethodPtr FindCorlibMethod(const char* nameSpace, const char* className, const char* methodName)
{
    // Goes to the runtime directly rather than through FindCorlibClass, which would log a missing
    // type in addition to the missing method.
    ScriptingClassPtr klass = ScriptRuntime::IsInitialized() && className != nullptr ? ScriptRuntime::FindCorlibClass(Text(nameSpace), className) : nullptr;
    ScriptingMethodPtr method = GetMethodByNameAnyParams(klass, methodName);
    if (method == nullptr)
        ErrorString(FormatString("Unable to find method %s in corlib %s.%s", Text(methodName), Text(nameSpace), Text(className)).c_str());
    return method;
}

ScriptingMethodPtr GetMethodByName(ScriptingClassPtr klass, const char* name, int parameterCount)
{
    return FindMethodWithOptions(klass, name, parameterCount, 0);
}

ScriptingMethodPtr GetMethodByNameAnyParams(ScriptingClassPtr klass, const char* name)
{
    return FindMethodWithOptions(klass, name, -1, 0);
}

ScriptingMethodPtr FindMethodWithOptions(ScriptingClassPtr klass, const char* name, int parameterCount, int searchFlags)
{
    if (name == nullptr)
        return nullptr;
    // A class is searched completely before its parent, so a match in a derived class hides one in
    // a base even if the base's overload was declared with other parameters.
    for (const Class* current = klass; current != nullptr; current = current->parent)
    {
        if (ScriptingMethodPtr method = FindDeclaredMethod(current, name, parameterCount, searchFlags))
            return method;
        if ((searchFlags & kMethodSearchDeclaredOnly) != 0)
            break;
    }
    return nullptr;
}

ScriptingMethodPtr FindMethodWithFlags(ScriptingClassPtr klass, const char* name, int searchFlags)
{
    return FindMethodWithOptions(klass, name, -1, searchFlags);
}

ScriptingMethodPtr FindMethodBelowClass(const char* name, ScriptingClassPtr klass, ScriptingClassPtr stopClass)
{
    // Each step searches one class only. Without the declared-only bit the inner search would
    // climb past the stop class by itself.
    for (ScriptingClassPtr current = klass; current != nullptr && current != stopClass; current = current->parent)
        if (ScriptingMethodPtr method = FindMethodWithOptions(current, name, -1, kMethodSearchDeclaredOnly))
            return method;
    return nullptr;
}

ScriptingClassPtr GetFirstNonGenericBase(ScriptingClassPtr klass, ScriptingClassPtr stopClass)
{
    ScriptingClassPtr current = klass;
    // The parent test keeps the result from becoming null for a class that was given: a generic
    // class without a parent is returned as it is.
    while (current != nullptr && current != stopClass && current->parent != nullptr &&
           (current->kind & (ScriptRuntime::kKindGenericDefinition | ScriptRuntime::kKindInflated)) != 0)
        current = current->parent;
    return current;
}

bool IsCorlibList(ScriptingClassPtr klass)
{
    // The name carries the number of type parameters but not the arguments, so a list of any
    // element type matches.
    return klass != nullptr && klass->image == ScriptRuntime::GetCorlibImage() && klass->name == "List`1";
}

bool IsCorlibDictionary(ScriptingClassPtr klass)
{
    return klass != nullptr && klass->image == ScriptRuntime::GetCorlibImage() && klass->name == "Dictionary`2";
}

ScriptingFieldPtr GetListItemsField(ScriptingClassPtr klass)
{
    if (!IsCorlibList(klass))
        return nullptr;
    // The field is identified by its position in an instance, not by its name; static fields are
    // passed over because they take no place in an instance.
    for (ScriptRuntime::Field* field : klass->fields)
        if (field->offset == 16 && (field->flags & ScriptRuntime::kFieldStatic) == 0)
            return field;
    return nullptr;
}
} // namespace Scripting
