#pragma once
// Finding script classes and methods by name. An assembly is named by its file
// ("NuvroEngine.CoreModule.dll", "corlib.dll"); a nested class by its path, the
// enclosing class, '/', the nested class ("PreUpdate/UpdateVideo"). The Required and
// Corlib lookups log a miss as an error; all others are silent. None throws.

#include "Runtime/BaseClasses/ScriptingTypes.h"

namespace Scripting
{
// Bits of the method search flags.
enum MethodSearchFlags : int
{
    kMethodSearchInstanceOnly = 1,
    kMethodSearchStaticOnly = 2,
    kMethodSearchNoParameters = 4,
    kMethodSearchDeclaredOnly = 8,  // the given class only, not its bases
};

// A simple class name in the assembly (through the script manager's assembly table).
ScriptingClassPtr FindClassInAssembly(const char* assembly, const char* nameSpace, const char* name);
// A simple name or a nested path.
ScriptingClassPtr FindClass(const char* assembly, const char* nameSpace, const char* name);
// Logs "Unable to find type [%s]%s.%s" on a miss.
ScriptingClassPtr FindRequiredClass(const char* assembly, const char* nameSpace, const char* name);
// A method of any parameter count in the class (a path) or its bases.
ScriptingMethodPtr FindMethod(const char* assembly, const char* nameSpace, const char* className, const char* methodName);
// Logs "Unable to find method %s in [%s]%s.%s" on a miss, also when the class is missing.
ScriptingMethodPtr FindRequiredMethod(const char* assembly, const char* nameSpace, const char* className, const char* methodName);
ScriptingMethodPtr FindMethodInAssembly(const char* assembly, const char* nameSpace, const char* className, const char* methodName);
// Log "Unable to find corlib type %s.%s" and "Unable to find method %s in corlib %s.%s".
ScriptingClassPtr FindCorlibClass(const char* nameSpace, const char* name);
ScriptingMethodPtr FindCorlibMethod(const char* nameSpace, const char* className, const char* methodName);

// Methods of a class or its bases; parameterCount -1 takes any count. A generic
// method that is not inflated never matches.
ScriptingMethodPtr GetMethodByName(ScriptingClassPtr klass, const char* name, int parameterCount);
ScriptingMethodPtr GetMethodByNameAnyParams(ScriptingClassPtr klass, const char* name);  // null class gives null
ScriptingMethodPtr FindMethodWithOptions(ScriptingClassPtr klass, const char* name, int parameterCount, int searchFlags);
ScriptingMethodPtr FindMethodWithFlags(ScriptingClassPtr klass, const char* name, int searchFlags);
// Declared by the class or a base below the stop class.
ScriptingMethodPtr FindMethodBelowClass(const char* name, ScriptingClassPtr klass, ScriptingClassPtr stopClass);
// Walks from the class to its bases while the class is generic and not the stop class.
ScriptingClassPtr GetFirstNonGenericBase(ScriptingClassPtr klass, ScriptingClassPtr stopClass);

// Whether the class is the core library's List`1, respectively Dictionary`2.
bool IsCorlibList(ScriptingClassPtr klass);
bool IsCorlibDictionary(ScriptingClassPtr klass);
// The items-array field of a core-library List`1 class (16 bytes into an instance).
ScriptingFieldPtr GetListItemsField(ScriptingClassPtr klass);
} // namespace Scripting
