/*
 * Fills the table of core-library classes and methods by name, clears it, and hands it out. The
 * table belongs to the script manager, and the getter finds it through the manager on each call,
 * so a reference must not be kept past the manager's life. With no manager, callers still get a
 * table, but its entries are null and have to be tested before use.
 */
#include "Runtime/Scripting/CoreScriptingClasses.h"

#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"

using Scripting::FindCorlibClass;
using Scripting::FindCorlibMethod;

// Each lookup stands alone, so one miss does not stop the rest. engineCoreModuleImage is not
// assigned here and keeps whatever value it had.
void FillCoreScriptingClasses(CoreScriptingClasses& classes)
{
    classes.enumClass = FindCorlibClass("System", "Enum");
    classes.iEnumerator = FindCorlibClass("System.Collections", "IEnumerator");
    classes.systemObject = FindCorlibClass("System", "Object");
    classes.systemType = FindCorlibClass("System", "Type");
    classes.valueType = FindCorlibClass("System", "ValueType");
    classes.attribute = FindCorlibClass("System", "Attribute");
    classes.fixedBufferAttribute = FindCorlibClass("System.Runtime.CompilerServices", "FixedBufferAttribute");
    classes.intPtr = FindCorlibClass("System", "IntPtr");
    classes.uInt16 = FindCorlibClass("System", "UInt16");
    classes.uInt32 = FindCorlibClass("System", "UInt32");
    classes.uInt64 = FindCorlibClass("System", "UInt64");
    classes.int16 = FindCorlibClass("System", "Int16");
    classes.int32 = FindCorlibClass("System", "Int32");
    classes.int64 = FindCorlibClass("System", "Int64");
    classes.boolean = FindCorlibClass("System", "Boolean");
    classes.multicastDelegate = FindCorlibClass("System", "MulticastDelegate");
    classes.attributeUsageAttribute = FindCorlibClass("System", "AttributeUsageAttribute");
    classes.hashtable = FindCorlibClass("System.Collections", "Hashtable");
    classes.arrayList = FindCorlibClass("System.Collections", "ArrayList");
    classes.dateTime = FindCorlibClass("System", "DateTime");
    classes.iDictionary = FindCorlibClass("System.Collections", "IDictionary");
    classes.iList = FindCorlibClass("System.Collections", "IList");
    classes.sByte = FindCorlibClass("System", "SByte");
    classes.byteClass = FindCorlibClass("System", "Byte");
    classes.charClass = FindCorlibClass("System", "Char");
    classes.string = FindCorlibClass("System", "String");
    classes.single = FindCorlibClass("System", "Single");
    classes.doubleClass = FindCorlibClass("System", "Double");
    // These are the methods as the interfaces declare them, not the implementation of any one
    // class.
    classes.iEnumeratorMoveNext = FindCorlibMethod("System.Collections", "IEnumerator", "MoveNext");
    classes.iEnumeratorGetCurrent = FindCorlibMethod("System.Collections", "IEnumerator", "get_Current");
    classes.iDisposableDispose = FindCorlibMethod("System", "IDisposable", "Dispose");
    // Made last, from the class found above.
    classes.singleArray = classes.single != nullptr ? Scripting::GetArrayClass(classes.single, 1) : nullptr;
}

void ClearCoreScriptingClasses(CoreScriptingClasses& classes)
{
    // Assigning a fresh value resets all 33 entries, including the image, which a later fill does
    // not restore.
    classes = CoreScriptingClasses();
}

CoreScriptingClasses& GetCoreScriptingClasses()
{
    static CoreScriptingClasses s_Empty;
    ScriptingManager* manager = GetScriptingManager();
    if (manager == nullptr)
    {
        // The returned reference is writable, so the fallback is reset on each call; an entry set
        // by one caller would otherwise show up for the next.
        s_Empty = CoreScriptingClasses();
        return s_Empty;
    }
    return manager->GetCoreScriptingClasses();
}
