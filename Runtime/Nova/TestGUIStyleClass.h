#pragma once
// A stand-in for the immediate-mode GUI's script style class, for code that streams,
// reads or remaps style fields while that module is absent: "NuvroEngine.GUIStyle" of
// the core module, whose first field holds its native style record and which counts
// the calls of its after-read method. A class cache names it as its style class.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptObject.h"

namespace NovaTestClasses
{
class GUIStyleObject : public ScriptRuntime::Object
{
public:
    void ctor();
    ~GUIStyleObject() override;
    void InternalOnAfterDeserialize() { ++m_AfterReads; }
    void* m_Ptr;
    int32_t m_AfterReads;
};
} // namespace NovaTestClasses
