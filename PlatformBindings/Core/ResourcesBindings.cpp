/*
 * Answers resource lookups by walking entries of the resource index, loading each entry's object
 * and testing it against the requested class. A script path is first put into forward-slash form;
 * the single lookup then takes the index range for that exact path, while the folder lookup walks
 * the whole index and filters by prefix. Both share one matching step and stop at the first
 * exception it reports. The asynchronous load and the unload hand their work to an operation and
 * wrap that in a script object.
 */
#include "PlatformBindings/Core/ResourcesBindings.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Nova/ComponentSearch.h"
#include "Runtime/PreloadManager/LoadOperation.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingAsyncOperation.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace Resources_Bindings
{
namespace
{
core::string NormalisedPath(ScriptingStringPtr path)
{
    core::string text = ScriptStrings::ToCoreString(path);
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\\')
            text[i] = '/';
    return text;
}

// Folds A to Z alone, so the bytes of multi-byte characters pass through unchanged and have to
// match exactly.
char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Gives a length rather than a new string and drops at most one slash: "Foo/" gives 3, "/" gives 0
// and "Foo//" gives 4.
size_t WithoutTrailingSlash(const core::string& text)
{
    return !text.empty() && text[text.size() - 1] == '/' ? text.size() - 1 : text.size();
}

// The object of the entry when it is of the class: itself, or a game object's first
// component of the class; null otherwise.
ScriptingObjectPtr MatchOf(Object* object, ScriptingSystemTypeObjectPtr type, ScriptingClassPtr klass, ScriptingExceptionPtr* exception)
{
    // The object itself is tried before its components, so a request for the game object class
    // gives the game object and runs no component search.
    ScriptingObjectPtr wrapper = Scripting::GetScriptingWrapper(object);
    if (wrapper != nullptr && ScriptClasses::IsSubclassOf(Scripting::GetObjectClass(wrapper), klass))
        return wrapper;
    if (!object->Is<GameObject>())
        return nullptr;
    ComponentSearchRecord record;
    record.gameObject = static_cast<GameObject*>(object);
    record.type = type;
    record.firstOnly = true;
    record.includeInactive = true;
    return ComponentSearch::Search(record, exception);
}
} // namespace

bool PathIsInFolder(const core::string& path, const core::string& prefix)
{
    const size_t prefixLength = WithoutTrailingSlash(prefix);
    // Both "" and "/" come out as length 0 here.
    if (prefixLength == 0)
        return true;
    const size_t pathLength = WithoutTrailingSlash(path);
    // This check also keeps path[i] in the loop below inside the path.
    if (pathLength < prefixLength)
        return false;
    for (size_t i = 0; i < prefixLength; ++i)
        if (LowerAscii(path[i]) != LowerAscii(prefix[i]))
            return false;
    // With prefix "Foo/" the length is 3: "foo/x" has "/" at index 3 and matches, while "foobar"
    // has "b" there and does not.
    return pathLength == prefixLength || path[prefixLength] == '/';
}

ScriptingObjectPtr Load(ScriptingStringPtr path, ScriptingSystemTypeObjectPtr type, ScriptingExceptionPtr* exception)
{
    // Cleared before any early return, so the caller can test it whatever the outcome.
    if (exception != nullptr)
        *exception = nullptr;
    ResourceManager* resources = GetResourceManager();
    ScriptingClassPtr klass = Scripting::ClassFromSystemType(type);
    if (resources == nullptr || klass == nullptr)
        return nullptr;
    const ResourceManager::range entries = resources->GetPathRange(NormalisedPath(path));
    for (auto it = entries.first; it != entries.second; ++it)
    {
        // The assets the entry depends on (its script, the assets its fields refer to) are
        // loaded first, so that its references find them.
        resources->PreloadDependencies(it->second.GetInstanceID());
        Object* object = Object::FindOrLoad(it->second.GetInstanceID(), false);
        // An entry whose object does not load is passed over, so a later entry at the same path
        // can still match.
        if (object == nullptr)
            continue;
        // A local slot lets the search stop on an exception even when the caller passed no place
        // to store one.
        ScriptingExceptionPtr thrown = nullptr;
        ScriptingObjectPtr found = MatchOf(object, type, klass, &thrown);
        if (thrown != nullptr)
        {
            if (exception != nullptr)
                *exception = thrown;
            return nullptr;
        }
        if (found != nullptr)
            return found;
    }
    return nullptr;
}

void LoadAll(ScriptingStringPtr path, ScriptingSystemTypeObjectPtr type, dynamic_array<int32_t>& instanceIDs, ScriptingExceptionPtr* exception)
{
    if (exception != nullptr)
        *exception = nullptr;
    ResourceManager* resources = GetResourceManager();
    ScriptingClassPtr klass = Scripting::ClassFromSystemType(type);
    if (resources == nullptr || klass == nullptr)
        return;
    const core::string prefix = NormalisedPath(path);
    const ResourceManager::range entries = resources->GetAllResources();
    for (auto it = entries.first; it != entries.second; ++it)
    {
        if (!PathIsInFolder(it->first, prefix))
            continue;
        Object* object = Object::FindOrLoad(it->second.GetInstanceID(), false);
        if (object == nullptr)
            continue;
        ScriptingExceptionPtr thrown = nullptr;
        ScriptingObjectPtr found = MatchOf(object, type, klass, &thrown);
        if (thrown != nullptr)
        {
            if (exception != nullptr)
                *exception = thrown;
            // The IDs gathered so far stay in the array, so the caller has to look at the
            // exception before using them.
            return;
        }
        // For a component match this is the component's ID, not the game object's. Duplicates are
        // not dropped: an object reached through two entries is added twice.
        if (found != nullptr)
            instanceIDs.push_back(Scripting::GetInstanceIDFromScriptingWrapper(found));
    }
}

ScriptingObjectPtr LoadAsyncInternal(ScriptingStringPtr path)
{
    return Scripting::NewScriptAsyncOperation(CreateLoadResourceOperation(NormalisedPath(path)), "ResourceRequest");
}

ScriptingObjectPtr UnloadUnusedAssets()
{
    return Scripting::NewScriptAsyncOperation(CreateUnloadUnusedAssetsOperation(true, false), "AsyncOperation");
}
} // namespace Resources_Bindings
