// The support types of the script modules: default-value texts, the binding
// attributes' checks and defaults, the stream helpers' order of checks, the engine's
// composite formatting and the screenshot request.

#include "ScriptApi/CoreModule/BindingAttributes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace BindingAttributesTestClasses
{
// A stream that notes every use and can or cannot read.
class NotingStream : public System::IO::Stream
{
public:
    // Counts as a use, like the other overrides, so even a capability query by a helper shows up
    // in the counter.
    bool CanRead() override
    {
        ++uses;
        return readable;
    }
    bool CanSeek() override
    {
        ++uses;
        return true;
    }
    int32_t Read(ScriptRuntime::Ref<ScriptRuntime::Array<uint8_t>>, int32_t, int32_t count) override
    {
        ++uses;
        // Returning half of the count makes a short read, which tells a helper that reports the
        // stream's answer from one that echoes the request.
        return count / 2;
    }
    int64_t Length() override
    {
        ++uses;
        return 1234;
    }
    int uses = 0;
    // Cleared by a test to make the readability check fail while the stream still claims it can
    // seek.
    bool readable = true;
};

// What a raised script exception looked like, kept as plain strings so that tests can compare it
// after the exception is gone.
struct RaisedError
{
    std::string className;
    std::string parameter;
};

// Runs the body and turns a script exception into its class and parameter name. Other C++
// exceptions are not caught and fail the test in the usual way.
RaisedError RaisedErrorOf(const std::function<void()>& body)
{
    try
    {
        body();
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        RaisedError raised{ScriptRuntime::GetObjectClass(exception.GetException())->FullName(), ""};
        // m_ParamName exists only on ArgumentException and its subclasses, so the class is tested
        // before the cast. For other exceptions the parameter stays empty.
        if (ScriptRuntime::IsSubclassOf(ScriptRuntime::GetObjectClass(exception.GetException()), ScriptRuntime::ClassOf<System::ArgumentException>()))
        {
            const auto* argument = static_cast<const System::ArgumentException*>(exception.GetException());
            raised.parameter = argument->m_ParamName.Get() != nullptr ? argument->m_ParamName->ToUtf8() : "";
        }
        return raised;
    }
    // A marker that cannot be a class name, so a table can expect "nothing raised" in the same way
    // as an error.
    return RaisedError{"(none)", ""};
}

std::vector<int32_t> s_Captured;
void CaptureScreenshot(ScriptRuntime::Object*, int32_t superSize, int32_t stereoMode)
{
    // Replaces the whole vector, so it shows just the latest call; the file name is not recorded.
    s_Captured = {superSize, stereoMode};
}
} // namespace BindingAttributesTestClasses

using namespace BindingAttributesTestClasses;

// New needs a registered class, so the stream gets an entry in a test image of its own.
NUVRO_SCRIPT_CLASS(NotingStream, System::IO::Stream, "Tests.dll", "Tests", "NotingStream") {}

// Named, so that its using-directive stays out of the other tests built with it.
namespace BindingAttributesScriptTests
{
using namespace NuvroEngine;
using ScriptRuntime::New;

// Gives each test a fresh script domain. Refs held as locals in a test body are released before
// TearDown shuts the runtime down.
class BindingAttributesTest : public ::testing::Test
{
protected:
    void SetUp() override { ScriptRuntime::InitializeDomain("Binding attribute tests"); }
    void TearDown() override { ScriptRuntime::Shutdown(); }
    static Ref<System::String> Text(const char* text) { return System::String::New(text); }
};

// Covers the string, null and wrong-class paths of Equals, and checks that equal texts also hash
// alike.
TEST_F(BindingAttributesTest, DefaultTextsCompareAndHashByTheirCharacters)
{
    // Two separate string objects with the same characters, so a comparison by address would fail
    // the first expectation.
    auto a = New<ParameterDefaultAttribute>(Text("Mathf.Infinity"));
    auto b = New<ParameterDefaultAttribute>(Text("Mathf.Infinity"));
    auto other = New<ParameterDefaultAttribute>(Text("Time.deltaTime"));
    auto none = New<ParameterDefaultAttribute>(Ref<System::String>());
    auto alsoNone = New<ParameterDefaultAttribute>(Ref<System::String>());
    EXPECT_TRUE(a->Equals(b.Get()));
    EXPECT_EQ(a->GetHashCode(), b->GetHashCode());
    EXPECT_FALSE(a->Equals(other.Get()));
    // Tested in both directions because Equals takes a different path when its own value is null
    // than when the other one is.
    EXPECT_FALSE(a->Equals(none.Get()));
    EXPECT_FALSE(none->Equals(a.Get()));
    EXPECT_TRUE(none->Equals(alsoNone.Get())) << "null values equal only null values";
    EXPECT_FALSE(a->Equals(nullptr));
    // The text matches the stored value, so only the class test can reject it.
    EXPECT_FALSE(a->Equals(Text("Mathf.Infinity").Get())) << "not an attribute";
    EXPECT_EQ("Mathf.Infinity", static_cast<System::String*>(a->GetValue().Get())->ToUtf8());
}

TEST_F(BindingAttributesTest, NativeNamesMustBeGivenAndDefaultsHold)
{
    struct Case
    {
        const char* name;
        std::function<void()> make;
        RaisedError expected;
    };
    // Pairs null with ArgumentNullException and "" with ArgumentException, and checks that the
    // parameter name matches the constructor used. The last row is the control: a proper path must
    // raise nothing.
    const Case cases[] = {
        {"include \"\"", [] { New<NativeIncludeAttribute>(Text("")); }, {"System.ArgumentException", "header"}},
        {"include null", [] { New<NativeIncludeAttribute>(Ref<System::String>()); }, {"System.ArgumentNullException", "header"}},
        {"member name \"\"", [] { New<NativeMemberNameAttribute>(Text("")); }, {"System.ArgumentException", "name"}},
        {"method null", [] { New<NativeBindingMethodAttribute>(Ref<System::String>()); }, {"System.ArgumentNullException", "name"}},
        {"free function \"\"", [] { New<NativeFreeFunctionAttribute>(Text("")); }, {"System.ArgumentException", "name"}},
        {"type header null", [] { New<NativeTypeInfoAttribute>(Ref<System::String>()); }, {"System.ArgumentNullException", "header"}},
        {"include given", [] { New<NativeIncludeAttribute>(Text("Runtime/Export/AsyncOperation.bindings.h")); }, {"(none)", ""}},
    };
    for (const Case& c : cases)
    {
        // Names the row in a failure message, since all rows share the same two expectations.
        SCOPED_TRACE(c.name);
        const RaisedError raised = RaisedErrorOf(c.make);
        EXPECT_EQ(c.expected.className, raised.className);
        EXPECT_EQ(c.expected.parameter, raised.parameter);
    }
    EXPECT_TRUE(New<NativeConditionAttribute>(Text("PLATFORM_IOS"))->enabled);
    EXPECT_EQ(0, New<NativeAccessorAttribute>(Text("GetTimeManager()"))->accessorKind);
    EXPECT_TRUE(New<NativeFreeFunctionAttribute>()->isFreeFunction);
    // Goes through the base constructor that takes the flag, whereas the line above uses the form
    // that sets it directly.
    EXPECT_TRUE(New<NativeFreeFunctionAttribute>(Text("CameraScripting::GetPixelWidth"))->isFreeFunction);
    EXPECT_TRUE(New<AnyThreadAttribute>()->callableFromAnyThread);
    // The second argument is the target kind; the flags inherited from the base are not involved.
    EXPECT_EQ(1, New<NativeBindingPropertyAttribute>(Text("m_Size"), 1)->targetKind);
    EXPECT_EQ("class Vector3f", New<NativeClassNameAttribute>(Text("Vector3f"))->declaration->ToUtf8());
}

TEST_F(BindingAttributesTest, TheMarkersAndOneFlagAttributesAreReflectedWithTheirDefaults)
{
    const ScriptRuntime::Image* image = ScriptRuntime::FindImage("NuvroEngine.CoreModule.dll");
    // Stops the test here, because the lookups below need a valid image.
    ASSERT_NE(nullptr, image);
    for (const char* marker : {"RequiredArgumentAttribute", "BindingExcludedAttribute", "WrittenBackAttribute", "ReceiverWrittenAttribute",
                               "MarshalledAsRecordAttribute", "UndocumentedAttribute"})
        EXPECT_NE(nullptr, ScriptRuntime::FindClass(image, "NuvroEngine.Bindings", marker)) << marker;
    struct Case
    {
        const char* className;
        const char* field;
    };
    // Checks that the flag is registered under its own name; the defaults are read from live
    // objects further down.
    for (const Case& c : {Case{"RaisesFromNativeAttribute", "raises"}, Case{"ReadOnlyInstanceAttribute", "allowed"}, Case{"ModuleSharedAttribute", "shared"}})
    {
        const ScriptRuntime::Class* klass = ScriptRuntime::FindClass(image, "NuvroEngine.Bindings", c.className);
        // An assertion rather than an expectation, as FindField would otherwise be given a null
        // class.
        ASSERT_NE(nullptr, klass) << c.className;
        EXPECT_NE(nullptr, ScriptRuntime::FindField(klass, c.field)) << c.className;
    }
    // The defaults differ: raises and shared start true, allowed starts false.
    EXPECT_TRUE(New<RaisesFromNativeAttribute>()->raises);
    EXPECT_FALSE(New<ReadOnlyInstanceAttribute>()->allowed);
    EXPECT_TRUE(New<ModuleSharedAttribute>()->shared);
    EXPECT_FALSE(New<ModuleSharedAttribute>(false)->shared) << "the flag's constructor sets it";
}

TEST_F(BindingAttributesTest, StreamHelpersCheckTheResultBeforeTouchingTheStream)
{
    auto stream = New<NotingStream>();
    auto buffer = ScriptRuntime::NewArray<uint8_t>(8);
    // The stream itself is valid, so the null result is the sole reason for the exception.
    EXPECT_EQ("System.ArgumentException", RaisedErrorOf([&] { ManagedStreamHelpers::ManagedStreamRead(buffer, 0, 8, stream.Get(), nullptr); }).className);
    // A zero count proves the order: if ValidateStream ran first, CanRead and CanSeek would
    // already have been counted.
    EXPECT_EQ(0, stream->uses) << "the stream was not touched";
    EXPECT_EQ("System.ArgumentNullException", RaisedErrorOf([&] {
                  int64_t length = 0;
                  ManagedStreamHelpers::ManagedStreamLength(nullptr, &length);
              }).className);

    // Starts at a value the stream never returns here, so a missing write would show.
    int32_t read = -1;
    ManagedStreamHelpers::ManagedStreamRead(buffer, 0, 8, stream.Get(), &read);
    // Half of the 8 bytes asked for, as the noting stream answers.
    EXPECT_EQ(4, read);
    int64_t length = 0;
    ManagedStreamHelpers::ManagedStreamLength(stream.Get(), &length);
    EXPECT_EQ(1234, length);

    stream->readable = false;
    const RaisedError notReadable = RaisedErrorOf([&] { ManagedStreamHelpers::ManagedStreamRead(buffer, 0, 8, stream.Get(), &read); });
    EXPECT_EQ("System.ArgumentException", notReadable.className);
    // The class alone would not tell this failure from a null result, which raises the same one;
    // the parameter name does.
    EXPECT_EQ("stream", notReadable.parameter);
}

TEST_F(BindingAttributesTest, FormattingFollowsTheClassLibrary)
{
    using Arguments = ScriptRuntime::Array<Ref<ScriptRuntime::Object>>;
    // One string, one boxed integer and one boxed float, so each takes a different branch of the
    // argument formatter.
    Ref<Arguments> arguments = ScriptRuntime::NewArray<Ref<ScriptRuntime::Object>>(3);
    const int32_t hp = 42;
    const float speed = 1.5f;
    (*arguments)[0] = Text("Tuk");
    (*arguments)[1] = Ref<ScriptRuntime::Object>(ScriptRuntime::Box(ScriptRuntime::ClassOf<int32_t>(), &hp));
    (*arguments)[2] = Ref<ScriptRuntime::Object>(ScriptRuntime::Box(ScriptRuntime::ClassOf<float>(), &speed));
    // "{1,3}" pads 42 to three characters, which with the space before it gives two spaces in a
    // row. The doubled braces come out single.
    EXPECT_EQ("Tuk has  42 hp at 1.5 {x}", NuvroString::Format(Text("{0} has {1,3} hp at {2} {{x}}"), arguments)->ToUtf8());
    // The ":D" is accepted but changes nothing, and the negative alignment puts the two spaces
    // after Tuk.
    EXPECT_EQ("42 |Tuk  |", NuvroString::Format(Text("{1:D} |{0,-5}|"), arguments)->ToUtf8());

    struct Case
    {
        const char* name;
        std::function<void()> call;
        const char* expected;
    };
    // The first two rows fail before parsing starts, the others inside it. "{3}" is well formed
    // but one past the last of three arguments.
    const Case cases[] = {
        {"null format", [&] { NuvroString::Format(Ref<System::String>(), arguments); }, "System.ArgumentNullException"},
        {"null arguments", [&] { NuvroString::Format(Text("{0}"), Ref<Arguments>()); }, "System.ArgumentNullException"},
        {"no such argument", [&] { NuvroString::Format(Text("{3}"), arguments); }, "System.FormatException"},
        {"open placeholder", [&] { NuvroString::Format(Text("{0"), arguments); }, "System.FormatException"},
        {"lone closing brace", [&] { NuvroString::Format(Text("a } b"), arguments); }, "System.FormatException"},
        {"no index", [&] { NuvroString::Format(Text("{x}"), arguments); }, "System.FormatException"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, RaisedErrorOf(c.call).className) << c.name;
}

TEST_F(BindingAttributesTest, AScreenshotIsAskedForInTheStereoModeOne)
{
    ScriptRuntime::AddInternalCall("NuvroEngine.ScreenCapture::CaptureScreenshot", &CaptureScreenshot);
    // 20 lies above the engine's limit of 16 and must arrive unchanged, which shows that the
    // script side does not clamp.
    ScreenCapture::CaptureScreenshot(Text("shot.png"), 20);
    EXPECT_EQ((std::vector<int32_t>{20, 1}), s_Captured) << "the engine clamps the size";
}
} // namespace
