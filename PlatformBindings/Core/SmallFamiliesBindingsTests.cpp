// The small families' calls as scripts reach them: layer names and sorting-layer values
// from the tag manager, the console writer, and the asynchronous operation's calls and
// release.

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <string>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Runtime/BaseClasses/TagManager/TagManager.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "PlatformBindings/Core/CoreBindings.h"
#include "PlatformBindings/Core/ManagedTempMem.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"

namespace SmallFamiliesBindingsTestHelpers
{
// Collects the output of successive prints, so a test clears it first and can then compare the
// whole sequence at once.
std::string s_Printed;
// Starts at -1 so that a hook that never ran can be told from one that received a log type.
int s_PrintedType = -1;
// Expands the format with its arguments, as a real console would, so a text wrongly used as the
// format would show up changed. One print keeps at most 255 characters.
bool CapturePrint(LogType type, const char* format, va_list arguments)
{
    char buffer[256];
    std::vsnprintf(buffer, sizeof(buffer), format, arguments);
    s_Printed += buffer;
    s_PrintedType = type;
    return false;
}

// An operation that reports a fixed state and counts its destruction.
class FixedOperation : public AsyncOperation
{
public:
    FixedOperation(MemLabelId label, int* destroyed) : AsyncOperation(label), m_Destroyed(destroyed) {}
    // Counts through a pointer to the test's own variable, which can still be read after the
    // operation is gone.
    ~FixedOperation() override { ++*m_Destroyed; }
    bool IsDone() const override { return true; }
    // A value that a float holds exactly, so the test can compare it with plain equality.
    float GetProgress() const override { return 0.75f; }
    void SetAllowSceneActivation(bool allow) override { m_Allow = allow; }
    bool m_Allow = true;
    int* m_Destroyed;
};

// The script side of an operation: its native pointer is its first field.
class OperationObject : public ScriptRuntime::Object
{
public:
    intptr_t m_Ptr;
};
} // namespace SmallFamiliesBindingsTestHelpers

using namespace SmallFamiliesBindingsTestHelpers;

NUVRO_SCRIPT_CLASS(OperationObject, ScriptRuntime::Object, "Tests.dll", "Tests", "SmallFamiliesOperation")
{
    c.Field("m_Ptr", &OperationObject::m_Ptr);
}

namespace
{
using ScriptRuntime::InternalCall;
using ObjectPtr = ScriptRuntime::Object*;
using TextRef = ScriptRuntime::Ref<System::String>;

// Puts a fresh tag manager with default layers into the manager context for each test, which the
// layer and sorting-layer calls then read.
class SmallFamiliesBindingsTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        RegisterCoreBindingsInternalCalls();
        m_Tags = NewObject<TagManager>();
        m_Tags->ResetToDefaults();
        SetManagerInContext(kTagManager, m_Tags);
    }
    void TearDown() override
    {
        // The context lets go of the manager before it is destroyed, so it never refers to a dead
        // object.
        SetManagerInContext(kTagManager, nullptr);
        Object::DestroyPersistentAware(m_Tags);
        ManagedTempMem::RemoveScopeHooks();
        ScriptHostTest::TearDown();
    }
    TagManager* m_Tags = nullptr;
};

// Checks both directions of the layer lookup, and the values just outside the valid range at
// either end.
TEST_F(SmallFamiliesBindingsTest, LayerNamesComeFromTheTagManager)
{
    InternalCall<TextRef(int32_t)> layerToName("NuvroEngine.LayerMask::LayerToName(System.Int32)");
    InternalCall<int32_t(ObjectPtr)> nameToLayer("NuvroEngine.LayerMask::NameToLayer(System.String)");
    m_Tags->RegisterLayer(9, "Figures");
    EXPECT_EQ("Figures", layerToName(9)->ToUtf8());
    TextRef figures = System::String::New("Figures");
    TextRef unknown = System::String::New("Nowhere");
    EXPECT_EQ(9, nameToLayer(figures.Get()));
    // An unknown name gives -1, which cannot be mistaken for a layer index.
    EXPECT_EQ(-1, nameToLayer(unknown.Get()));
    // Valid layers run from 0 to 31, so 32 and -1 are the nearest bad values.
    for (int32_t bad : {32, -1})
    {
        // A new capture for each value keeps the expected count at one message.
        LogCapture log;
        EXPECT_EQ("", layerToName(bad)->ToUtf8()) << bad;
        EXPECT_EQ(1, log.Count("Layer index out of bounds")) << bad;
        EXPECT_EQ(kLogTypeError, log.Records().at(0).type);
    }
}

// A layer's value is its position in the list minus the position of the default layer.
TEST_F(SmallFamiliesBindingsTest, SortingLayerValuesAreRelativeToTheDefaultLayer)
{
    InternalCall<int32_t(int32_t)> valueFromID("NuvroEngine.SortingLayer::GetLayerValueFromID(System.Int32)");
    dynamic_array<SortingLayerEntry> layers(kMemTempAlloc);
    SortingLayerEntry back;
    back.name = "Back";
    back.uniqueID = 77;
    SortingLayerEntry standard;
    standard.name = "Default";
    standard.uniqueID = 0;
    layers.push_back(back);
    // The order of the two pushes matters: Back gets position 0 and Default position 1, so Back's
    // value is 0 - 1 = -1 and Default's is 1 - 1 = 0.
    layers.push_back(standard);
    m_Tags->SetSortingLayers(layers);
    EXPECT_EQ(0, valueFromID(0));
    EXPECT_EQ(-1, valueFromID(77)) << "below the default layer";
    // An unknown ID gives the same 0 as the default layer, so the value alone does not show that a
    // layer exists.
    EXPECT_EQ(0, valueFromID(12345)) << "an unknown id";
}

TEST_F(SmallFamiliesBindingsTest, TheConsoleWriterPrintsTheTextAsItIs)
{
    InternalCall<void(ObjectPtr)> write("NuvroEngine.NuvroLogWriter::WriteStringToNuvroLogImpl(System.String)");
    // The hook is global, so the earlier one is kept and put back before the checks.
    ConsolePrintHook previous = GetConsolePrintHook();
    SetConsolePrintHook(&CapturePrint);
    s_Printed.clear();
    TextRef text = System::String::New("abc");
    write(text.Get());
    // Text full of format marks: passed as the format itself, it would read arguments that were
    // never given.
    TextRef percent = System::String::New("%d%s");
    write(percent.Get());
    // A null string adds nothing to the output and raises nothing.
    write(nullptr);
    SetConsolePrintHook(previous);
    EXPECT_EQ("abc%d%s", s_Printed) << "no line end, no formatting of the text";
    EXPECT_EQ(kLogTypeDebug, s_PrintedType);
}

// Uses a fake operation with fixed answers, so each value read by the script calls can be traced
// to it.
TEST_F(SmallFamiliesBindingsTest, AnOperationAnswersThroughItsPointerAndTheLastReleaseFreesIt)
{
    InternalCall<bool(ObjectPtr)> isDone("NuvroEngine.AsyncOperation::get_isDone()");
    InternalCall<float(ObjectPtr)> progress("NuvroEngine.AsyncOperation::get_progress()");
    InternalCall<void(ObjectPtr, bool)> allow("NuvroEngine.AsyncOperation::set_allowSceneActivation(System.Boolean)");
    InternalCall<void(intptr_t)> destroy("NuvroEngine.AsyncOperation::InternalDestroy(System.IntPtr)");
    int destroyed = 0;
    FixedOperation* operation = NewAsyncOperation<FixedOperation>(kMemTempAlloc, &destroyed);
    // The operation starts with one reference and this adds a second, so it takes two releases to
    // destroy it.
    operation->Retain();
    auto script = ScriptRuntime::New<OperationObject>();
    script->m_Ptr = reinterpret_cast<intptr_t>(operation);
    EXPECT_TRUE(isDone(script.Get()));
    EXPECT_EQ(0.75f, progress(script.Get()));
    allow(script.Get(), false);
    EXPECT_FALSE(operation->m_Allow);
    // A zero pointer is accepted and releases nothing; the counts below still come out as 0 and
    // then 1.
    destroy(0);
    destroy(script->m_Ptr);
    EXPECT_EQ(0, destroyed) << "another reference still holds it";
    // The field still holds the address, and this second release takes the count from 1 to 0.
    destroy(script->m_Ptr);
    EXPECT_EQ(1, destroyed);
    // Cleared because the operation is gone; the call below must meet a zero pointer, not a stale
    // one.
    script->m_Ptr = 0;
    std::string raised;
    try
    {
        isDone(script.Get());
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        raised = ScriptRuntime::GetObjectClass(exception.GetException())->FullName();
    }
    // If nothing were thrown, the text would still be empty and this would fail.
    EXPECT_EQ("System.ArgumentNullException", raised);
}
} // namespace
