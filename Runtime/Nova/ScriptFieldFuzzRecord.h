#pragma once
// The script class the field-read fuzz targets read into (numbers, a string, arrays and
// a list of numbers, an array of nested classes, a nested struct, a GUI style and an
// array of them) and the domain they read in, whose class cache names the test style
// class as the style class. The classes are registered with the script runtime once per
// program, by ScriptFieldFuzzRecordTestSupport.cpp, which every program that reaches this
// folder's test support links: the fuzz targets and the seed writers.

#include <cstddef>
#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Nova/ScriptFieldSerialization.h"
#include "Runtime/Nova/ScriptTransferHandlers.h"
#include "Runtime/Nova/TestGUIStyleClass.h"
#include "Runtime/Scripting/CoreModuleHostEntries.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"

namespace ScriptFieldFuzz
{
constexpr const char* kImage = "Assembly-FieldFuzz.dll";


class Item : public ScriptRuntime::Object
{
public:
    int32_t m_Count;
    ScriptRuntime::Ref<System::String> m_Name;
};
struct Span
{
    int16_t m_Low;
    int64_t m_High;
};
class Record : public ScriptRuntime::Object
{
public:
    bool m_Flag;
    double m_Ratio;
    ScriptRuntime::Ref<System::String> m_Text;
    ScriptRuntime::Ref<ScriptRuntime::Array<int32_t>> m_Numbers;
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<System::String>>> m_Texts;
    ScriptRuntime::Ref<System::Collections::Generic::List<float>> m_Values;
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<Item>>> m_Items;
    ScriptRuntime::Ref<ScriptRuntime::Array<Span>> m_Spans;
    Span m_Span;
    ScriptRuntime::Ref<NovaTestClasses::GUIStyleObject> m_Style;
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<NovaTestClasses::GUIStyleObject>>> m_Styles;
};
} // namespace ScriptFieldFuzz

namespace ScriptFieldFuzz
{
inline bool Silence(LogType, const char*, va_list)
{
    return false;
}

// The class cache's entries the field handlers read: only the style class.
inline CoreModuleHostEntries Entries()
{
    CoreModuleHostEntries entries;
    entries.guiStyleClass = ScriptRuntime::ClassOf<NovaTestClasses::GUIStyleObject>();
    return entries;
}

// Starts a script domain with the record's classes and the field transfer handlers, on
// an object model that has the script manager's class.
inline void StartDomain()
{
    Scripting::InstallRuntimeHooks();
    ScriptRuntime::InitializeDomain("Field Fuzz");
    SetCoreModuleHostEntriesGetter(&Entries);
    NovaManager* manager = NewObject<NovaManager>();
    dynamic_array<core::string> names(kMemTempAlloc);
    names.push_back(core::string(ScriptFieldFuzz::kImage, kMemString));
    dynamic_array<int32_t> types(kMemTempAlloc);
    types.push_back(0);
    manager->SetAssemblies(names, types);
    manager->OpenAssemblies();
    manager->InitializeScriptClasses();
    RegisterScriptTransferHandlers();
}

// Starts the object model and the domain, once per program.
inline bool Setup()
{
    SetConsolePrintHook(&Silence);
    InitializeObjectModel();
    RegisterCoreClasses();
    RegisterNovaManagerClass();
    GetTypeRegistry()->AssignRuntimeTypeIndices();
    ManagerSlots::Resolve();
    StartDomain();
    return true;
}

// A record with every field set: two numbers, two texts, three values, an item with a
// name and a null one, two spans, a named style with a font and background, and an
// array of a style and a null one.
inline ScriptRuntime::Ref<Record> MakeFilledRecord()
{
    auto record = ScriptRuntime::New<Record>();
    record->m_Flag = true;
    record->m_Ratio = 0.75;
    record->m_Text = System::String::New("seed");
    record->m_Numbers = ScriptRuntime::NewArray<int32_t>(2);
    (*record->m_Numbers)[0] = 7;
    (*record->m_Numbers)[1] = -3;
    record->m_Texts = ScriptRuntime::NewArray<ScriptRuntime::Ref<System::String>>(2);
    (*record->m_Texts)[0] = System::String::New("first");
    (*record->m_Texts)[1] = System::String::New("");
    record->m_Values = ScriptRuntime::New<System::Collections::Generic::List<float>>();
    for (float value : {0.5f, 1.5f, -2.0f})
        record->m_Values->Add(value);
    record->m_Items = ScriptRuntime::NewArray<ScriptRuntime::Ref<Item>>(2);
    (*record->m_Items)[0] = ScriptRuntime::New<Item>();
    (*record->m_Items)[0]->m_Count = 4;
    (*record->m_Items)[0]->m_Name = System::String::New("item");
    record->m_Spans = ScriptRuntime::NewArray<Span>(2);
    (*record->m_Spans)[1] = {-1, 1LL << 40};
    record->m_Span = {12, -99};
    record->m_Style = ScriptRuntime::New<NovaTestClasses::GUIStyleObject>();
    GUIStyle& style = *static_cast<GUIStyle*>(record->m_Style->m_Ptr);
    style.m_Name = core::string("box", kMemString);
    style.m_Hover.m_Background = 3;
    style.m_Font = 5;
    style.m_FontSize = 14;
    record->m_Styles = ScriptRuntime::NewArray<ScriptRuntime::Ref<NovaTestClasses::GUIStyleObject>>(2);
    (*record->m_Styles)[0] = ScriptRuntime::New<NovaTestClasses::GUIStyleObject>();
    return record;
}

inline size_t Length(ScriptingArrayPtr array)
{
    return static_cast<size_t>(Scripting::GetArrayLength(array));
}

// The elements a read made in the record's arrays and list: each takes at least one
// byte of the input, so more than the input's size means a count was believed.
inline size_t CountElements(const Record& record)
{
    return Length(record.m_Numbers.Get()) + Length(record.m_Texts.Get()) + Length(record.m_Items.Get()) + Length(record.m_Spans.Get()) +
           Length(record.m_Styles.Get()) + (record.m_Values.Get() != nullptr ? static_cast<size_t>(record.m_Values->Count()) : 0);
}
} // namespace ScriptFieldFuzz

