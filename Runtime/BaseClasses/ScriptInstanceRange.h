#pragma once
// How engine code finds the script instance that an object hosts, so that the fields
// of that instance can be located when the object's type tree is built. The script
// host installs the hook when it starts and removes it when it stops; without a hook
// no object has a script instance.
//
// Header only: engine-core code calls it without linking the scripting layer.

#include <cstdint>

class Object;

struct ScriptInstanceRange
{
    const void* instance = nullptr; // the script instance's fields, or null
    int32_t size = 0;               // the instance size of its script class
};

// Answers the object's script instance; an object of a class that hosts no script, or
// that has no instance yet, answers an empty range.
typedef ScriptInstanceRange (*ScriptInstanceRangeHook)(Object& object);

inline ScriptInstanceRangeHook& ScriptInstanceRangeHookSlot()
{
    static ScriptInstanceRangeHook hook = nullptr;
    return hook;
}

inline void SetScriptInstanceRangeHook(ScriptInstanceRangeHook hook)
{
    ScriptInstanceRangeHookSlot() = hook;
}

inline ScriptInstanceRange GetScriptInstanceRange(Object& object)
{
    const ScriptInstanceRangeHook hook = ScriptInstanceRangeHookSlot();
    return hook != nullptr ? hook(object) : ScriptInstanceRange();
}
