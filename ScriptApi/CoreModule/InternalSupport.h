#pragma once
// Small classes of the core module that other script classes and tools lean on: a stack
// of objects, two attributes that only describe code (the rule a type follows, the engine
// version an assembly was built for), and the clock of the immediate-mode GUI's timing
// with its fixed epoch.

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptDateTime.h"

namespace NuvroEngineInternal
{
using ScriptRuntime::Ref;

class InternalStack : public System::Collections::Stack
{
public:
    void ctor() { Stack::ctor(); }
};

class TypeRuleAttribute : public ScriptRuntime::Object
{
public:
    void ctor(Ref<System::String> rule) { m_Rule = rule; }
    Ref<System::String> ToString() { return m_Rule; }

    Ref<System::String> m_Rule;
};

class BuildStampAttribute : public ScriptRuntime::Object
{
public:
    void ctor(Ref<System::String> argument) { m_Argument = argument; }
    Ref<System::String> argument() const { return m_Argument; }

    Ref<System::String> m_Argument;
};
} // namespace NuvroEngineInternal

namespace NuvroEngine
{
class EpochClock : public ScriptRuntime::Object
{
public:
    // 1970-01-01 00:00:00, UTC.
    static System::DateTime epoch;
    // The class library's local date and time now.
    static System::DateTime currentTime() { return System::DateTime::Now(); }
};
} // namespace NuvroEngine
