#pragma once
// The script class CrashReport: the crash reports the platform kept from earlier runs,
// read once per run (identifier, time, text) and handed out oldest first.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptDateTime.h"

namespace NuvroEngine
{
using ScriptRuntime::Ref;

class CrashReport : public ScriptRuntime::Object
{
public:
    void ctor(Ref<System::String> id, System::DateTime time, Ref<System::String> text);

    // A new array of every report; the platform is asked only the first time in a run.
    static Ref<ScriptRuntime::Array<Ref<CrashReport>>> reports();
    static void PopulateReports();
    // 1 when a is later than b, -1 when earlier, 0 at the same tick.
    static int32_t Compare(CrashReport* a, CrashReport* b);

    Ref<System::String> id;
    System::DateTime time;
    Ref<System::String> text;
};
} // namespace NuvroEngine
