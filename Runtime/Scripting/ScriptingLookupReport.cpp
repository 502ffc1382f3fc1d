/*
 * Explains failed lookups by repeating their steps in order, assembly, class, then method, and
 * describing the first one that fails. An empty string means that nothing failed, so
 * DescribeStaticMethodLookup goes on to the class only when DescribeAssemblyLookup returns one.
 * The failure texts end in a NameList, which ranks the alternatives through OrderBySpelling and
 * EditDistance. ReportUnopenedScriptAssemblies applies the assembly step to the script manager's
 * list and logs the outcome.
 */
#include "Runtime/Scripting/ScriptingLookupReport.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Utilities/Word.h"

namespace Scripting
{
namespace
{
// A list longer than this is cut, with the number left out.
constexpr size_t kLongestNameList = 12;

// Lets callers pass null names, from which a std::string must not be built.
const char* TextOrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

// Levenshtein distance, kept in two rows instead of a full table: previous[j] is the cost of
// turning the first i - 1 characters of a into the first j of b. "Buidl" and "Build" are 2 apart,
// as two swapped neighbours count as two edits.
size_t EditDistance(const std::string& a, const std::string& b)
{
    std::vector<size_t> previous(b.size() + 1), current(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        previous[j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
    {
        current[0] = i;
        for (size_t j = 1; j <= b.size(); ++j)
        {
            // tolower is undefined for negative values other than EOF, which a plain char can hold
            // for non-ASCII bytes, hence the casts.
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) == std::tolower(static_cast<unsigned char>(b[j - 1]));
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (same ? 0 : 1)});
        }
        // The finished row moves to previous, so the result is read from there, also when a is
        // empty and the loop never runs.
        std::swap(previous, current);
    }
    return previous[b.size()];
}

// "(what, nearest first: a, b, ...)", or "(none)" style text when there is nothing.
std::string NameList(const char* what, const char* none, const std::string& wanted, std::vector<std::string> names)
{
    if (names.empty())
        return std::string("(") + none + ")";
    names = OrderBySpelling(wanted, std::move(names));
    std::string list = std::string("(") + what + ", nearest first: ";
    for (size_t i = 0; i < names.size() && i < kLongestNameList; ++i)
        list += (i > 0 ? ", " : "") + names[i];
    // With 15 names, 12 are written out and the text closes with "and 3 more".
    if (names.size() > kLongestNameList)
        list += ", and " + std::to_string(names.size() - kLongestNameList) + " more";
    return list + ")";
}

// "Game" and "Main" give "Game.Main"; a null or empty namespace gives the bare name without a
// leading dot.
std::string QualifiedName(const char* nameSpace, const char* name)
{
    const std::string space = TextOrEmpty(nameSpace);
    return space.empty() ? std::string(TextOrEmpty(name)) : space + "." + TextOrEmpty(name);
}

// The file name must match in letter case too, while the spelling order ignores case. A name that
// differs only in case is thus reported as missing, with its counterpart at distance 0 among the
// first suggestions.
const ScriptRuntime::Image* FindRegisteredImage(const char* assembly)
{
    for (const ScriptRuntime::Image* image : ScriptRuntime::GetOpenableImages())
        if (image->fileName == assembly)
            return image;
    return nullptr;
}
} // namespace

std::vector<std::string> OrderBySpelling(const std::string& wanted, std::vector<std::string> names)
{
    std::vector<std::pair<size_t, std::string>> ranked;
    ranked.reserve(names.size());
    // std::move is only a cast here, so EditDistance still reads a whole name whichever argument
    // is evaluated first; the string is moved inside emplace_back.
    for (std::string& name : names)
        ranked.emplace_back(EditDistance(wanted, name), std::move(name));
    // Only the distances are compared; comparing whole pairs would put ties in alphabetical order.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    names.clear();
    for (auto& entry : ranked)
        names.push_back(std::move(entry.second));
    return names;
}

std::string DescribeAssemblyLookup(const char* assembly)
{
    if (FindRegisteredImage(TextOrEmpty(assembly)) != nullptr)
        return std::string();
    std::vector<std::string> registered;
    // The core library is kept out of the suggested alternatives.
    const ScriptRuntime::Image* corlib = ScriptRuntime::GetCorlibImage();
    for (const ScriptRuntime::Image* image : ScriptRuntime::GetOpenableImages())
        if (image != corlib)
            registered.push_back(image->fileName);
    return std::string("no code in this program registers the script assembly ") + TextOrEmpty(assembly) + " " +
           NameList("registered assemblies", "it registers none", TextOrEmpty(assembly), std::move(registered));
}

int ReportUnopenedScriptAssemblies()
{
    const NovaManager* manager = GetNovaManagerPtr();
    if (manager == nullptr)
        return 0;
    int unopened = 0;
    for (int i = 0; i < manager->GetAssemblyCount(); ++i)
    {
        const core::string& name = manager->GetAssemblyNames()[size_t(i)];
        if (name.empty() || manager->GetAssemblyImage(i) != nullptr)
            continue;
        // The reason is empty when the assembly is registered but the manager still has no image
        // for it; the message then falls back to a fixed text.
        const std::string reason = DescribeAssemblyLookup(name.c_str());
        ErrorString(FormatString("The script assembly %s that the bundle lists cannot be opened: %s.", name.c_str(),
                                 reason.empty() ? "it is not open" : reason.c_str())
                        .c_str());
        ++unopened;
    }
    return unopened;
}

std::string DescribeStaticMethodLookup(const char* assembly, const char* nameSpace, const char* className, const char* methodName)
{
    if (std::string reason = DescribeAssemblyLookup(assembly); !reason.empty())
        return reason;
    // The check above has already found this image, so the result is not null and its classes can
    // be read without a test.
    const ScriptRuntime::Image* image = FindRegisteredImage(TextOrEmpty(assembly));
    const std::string wantedClass = QualifiedName(nameSpace, className);
    const ScriptRuntime::Class* klass = ScriptRuntime::FindClass(image, TextOrEmpty(nameSpace), TextOrEmpty(className));
    if (klass == nullptr)
    {
        std::vector<std::string> classes;
        // Nested classes and array classes are left out of the suggestions.
        for (const std::unique_ptr<ScriptRuntime::Class>& candidate : image->classes)
            if (candidate->declaringType == nullptr && candidate->rank == 0)
                classes.push_back(QualifiedName(candidate->nameSpace.c_str(), candidate->name.c_str()));
        return std::string("the script assembly ") + TextOrEmpty(assembly) + " has no class " + wantedClass + " " +
               NameList("its classes", "it has none", wantedClass, std::move(classes));
    }
    const std::string wantedMethod = TextOrEmpty(methodName);
    std::vector<std::string> statics;
    bool sameNameOtherwise = false;
    // Goes up through the parent classes, so an inherited static method counts as found and
    // inherited names can be suggested.
    for (const ScriptRuntime::Class* current = klass; current != nullptr; current = current->parent)
        for (const ScriptRuntime::Method* method : current->methods)
        {
            if (method->name == wantedMethod)
            {
                if (!method->IsInstance() && method->ParameterCount() == 0)
                    return std::string();
                // Notes an instance method or one with parameters under the wanted name. Asking
                // for Build where only a static Build(int) exists then reports that the method
                // exists in another form, not that it is absent.
                sameNameOtherwise = true;
            }
            // Overloads share a name, so each name is added once. Static methods with parameters
            // are listed too; the static constructor is not.
            if (!method->IsInstance() && method->name != ".cctor" && std::find(statics.begin(), statics.end(), method->name) == statics.end())
                statics.push_back(method->name);
        }
    const std::string what = "the class " + wantedClass + (sameNameOtherwise ? " has a method " + wantedMethod + ", but no static one without parameters "
                                                                              : " has no static method " + wantedMethod + " without parameters ");
    return what + NameList("its static methods", "it has no static methods", wantedMethod, std::move(statics));
}
} // namespace Scripting
