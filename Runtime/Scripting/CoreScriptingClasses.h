#pragma once
// The core-library classes and methods that the engine uses everywhere, looked up once
// per script domain. Entry 0 is the image of the engine's core script module (that of
// NuvroEngine.Object); a class or method that is missing stays null after its error.

#include "Runtime/BaseClasses/ScriptingTypes.h"

struct CoreScriptingClasses
{
    ScriptingImagePtr engineCoreModuleImage = nullptr;
    ScriptingClassPtr enumClass = nullptr;
    ScriptingClassPtr iEnumerator = nullptr;
    ScriptingClassPtr systemObject = nullptr;
    ScriptingClassPtr systemType = nullptr;
    ScriptingClassPtr valueType = nullptr;
    ScriptingClassPtr attribute = nullptr;
    ScriptingClassPtr fixedBufferAttribute = nullptr;
    ScriptingClassPtr intPtr = nullptr;
    ScriptingClassPtr uInt16 = nullptr;
    ScriptingClassPtr uInt32 = nullptr;
    ScriptingClassPtr uInt64 = nullptr;
    ScriptingClassPtr int16 = nullptr;
    ScriptingClassPtr int32 = nullptr;
    ScriptingClassPtr int64 = nullptr;
    ScriptingClassPtr boolean = nullptr;
    ScriptingClassPtr multicastDelegate = nullptr;
    ScriptingClassPtr attributeUsageAttribute = nullptr;
    ScriptingClassPtr hashtable = nullptr;
    ScriptingClassPtr arrayList = nullptr;
    ScriptingClassPtr dateTime = nullptr;
    ScriptingClassPtr iDictionary = nullptr;
    ScriptingClassPtr iList = nullptr;
    ScriptingClassPtr sByte = nullptr;
    ScriptingClassPtr byteClass = nullptr;
    ScriptingClassPtr charClass = nullptr;
    ScriptingClassPtr string = nullptr;
    ScriptingClassPtr single = nullptr;
    ScriptingClassPtr singleArray = nullptr;  // one-dimensional array of System.Single
    ScriptingClassPtr doubleClass = nullptr;
    ScriptingMethodPtr iEnumeratorMoveNext = nullptr;
    ScriptingMethodPtr iEnumeratorGetCurrent = nullptr;
    ScriptingMethodPtr iDisposableDispose = nullptr;
};

static_assert(sizeof(CoreScriptingClasses) == 33 * sizeof(void*), "33 pointer-size entries");

// Fills every entry but the image; a miss is logged and leaves the entry null.
void FillCoreScriptingClasses(CoreScriptingClasses& classes);
void ClearCoreScriptingClasses(CoreScriptingClasses& classes);
// The script manager's table; an empty one while no script manager exists.
CoreScriptingClasses& GetCoreScriptingClasses();
