/*
 * Feeds known script values through the continuous event collectors and checks what the events
 * record. The script classes at the top differ in how they answer "Invoke", if at all. SampleOnce
 * goes from type name to factory to event to a single update, and the tests then read count,
 * maximum and thresholds, so a wrong width, a failed call or a stale binding shows up as a wrong
 * number. Each test releases the events it gets, and the factory too where it asks for one.
 */
#include "PlatformBindings/NuvroAnalytics/ContinuousEventScriptCollectors.h"

#include <gtest/gtest.h>

#include "Modules/NuvroAnalytics/TestContinuousEventService.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"

using ScriptRuntime::Ref;

namespace ContinuousEventScriptCollectorsTestClasses
{
// Script samplers: "Invoke" answers the value the test sets, or throws.
class LongSampler : public ScriptRuntime::Object
{
public:
    int64_t Invoke() { return m_Value; }
    int64_t m_Value;
};
class IntSampler : public ScriptRuntime::Object
{
public:
    int32_t Invoke() { return m_Value; }
    int32_t m_Value;
};
class FailingSampler : public ScriptRuntime::Object
{
public:
    // Leaves by the exception, so no return follows; the message is what the log check looks for.
    double Invoke() { ScriptRuntime::RaiseCorlibException("System", "InvalidOperationException", "no sample"); }
};
class Silent : public ScriptRuntime::Object
{
};
class ObjectSampler : public ScriptRuntime::Object
{
public:
    // Answers a reference, although the text is all digits; the event has to record 0, not a
    // number drawn from the string or its pointer.
    Ref<System::String> Invoke() { return System::String::New("12345678"); }
};
} // namespace ContinuousEventScriptCollectorsTestClasses

using ContinuousEventScriptCollectorsTestClasses::FailingSampler;
using ContinuousEventScriptCollectorsTestClasses::IntSampler;
using ContinuousEventScriptCollectorsTestClasses::LongSampler;
using ContinuousEventScriptCollectorsTestClasses::ObjectSampler;
using ContinuousEventScriptCollectorsTestClasses::Silent;

NUVRO_SCRIPT_CLASS(LongSampler, ScriptRuntime::Object, "Collectors.Tests.dll", "Tests", "LongSampler")
{
    c.Field("m_Value", &LongSampler::m_Value);
    c.Method("Invoke", &LongSampler::Invoke);
}
NUVRO_SCRIPT_CLASS(IntSampler, ScriptRuntime::Object, "Collectors.Tests.dll", "Tests", "IntSampler")
{
    c.Field("m_Value", &IntSampler::m_Value);
    c.Method("Invoke", &IntSampler::Invoke);
}
NUVRO_SCRIPT_CLASS(FailingSampler, ScriptRuntime::Object, "Collectors.Tests.dll", "Tests", "FailingSampler")
{
    c.Method("Invoke", &FailingSampler::Invoke);
}
NUVRO_SCRIPT_CLASS(Silent, ScriptRuntime::Object, "Collectors.Tests.dll", "Tests", "Silent") {}
NUVRO_SCRIPT_CLASS(ObjectSampler, ScriptRuntime::Object, "Collectors.Tests.dll", "Tests", "ObjectSampler")
{
    c.Method("Invoke", &ObjectSampler::Invoke);
}

namespace NuvroEngine::Analytics::ContinuousEvent
{
namespace
{
class NullDispatcher final : public IEventDataDispatcher
{
public:
    void Dispatch(EventData&) override {}
};

class ContinuousEventScriptCollectorsTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        RegisterScriptTypeFactories(m_Manager);
    }
    // Undoes SetUp in reverse: the manager is cleared of factories, which are bound to script
    // objects, while the script host is still up.
    void TearDown() override
    {
        m_Manager.Clear();
        ScriptHostTest::TearDown();
    }
    // An event of the script type's factory over the object, sampled once.
    template<typename T>
    EventDataT<T>* SampleOnce(const char* typeName, ScriptingObjectPtr object, Factory** made = nullptr)
    {
        // T has to be the value type that typeName stands for, because the cast below is static
        // and checks nothing: "System.Int64" goes with int64_t.
        ScriptingObjectTypeToFactory* kind = m_Manager.FindScriptTypeFactory(typeName);
        EXPECT_NE(kind, nullptr) << typeName;
        Factory* factory = kind->CreateFactory(object);
        EventDataConfig config;
        config.collectorName = "sampler";
        // One or two updates of 1.0 add up to at most 2.0, short of this period, so a test reads
        // the figures before a period has run out.
        config.period = 10.0f;
        auto* event = static_cast<EventDataT<T>*>(factory->CreateEventData(config));
        event->Configure("custom.sampled", true, config);
        event->Update(m_Dispatcher, 1.0f);
        // The event is the caller's to release. So is the factory when made is given; otherwise
        // this method's hold on it ends here and the event goes on without it.
        if (made != nullptr)
            *made = factory;
        else
            factory->Release();
        return event;
    }

    TestContinuousEventService m_Service;
    // Declared after the service because its initializer takes the service, and members are built
    // in declaration order.
    Manager m_Manager{m_Service};
    NullDispatcher m_Dispatcher;
};
} // namespace

TEST_F(ContinuousEventScriptCollectorsTest, EveryScriptValueTypeHasItsFactoryKind)
{
    for (const char* name : {"System.Single", "System.Double", "System.Int32", "System.Int64"})
        EXPECT_NE(m_Manager.FindScriptTypeFactory(name), nullptr) << name;
    EXPECT_EQ(m_Manager.FindScriptTypeFactory("System.UInt64"), nullptr);
    EXPECT_NE(m_Manager.FindScriptTypeFactory("System.Int64"), m_Manager.FindScriptTypeFactory("System.Int32"));
}

// A 64-bit sample keeps all its bits; the 32-bit kind reads the first 32 bits of the box.
TEST_F(ContinuousEventScriptCollectorsTest, SixtyFourBitSamplesKeepAllTheirBits)
{
    Ref<LongSampler> sampler = ScriptRuntime::New<LongSampler>();
    // Lies below the lowest 32-bit value, -2147483648, so a narrowing anywhere on the way would
    // change it.
    sampler->m_Value = -5000000001;
    EventDataT<int64_t>* wide = SampleOnce<int64_t>("System.Int64", sampler.Get());
    EXPECT_EQ(wide->GetCount(), 1);
    EXPECT_EQ(wide->GetMax(), -5000000001);
    wide->Release();

    // This is 4294967303: bit 32 is set and, on a little-endian machine, the first four bytes hold
    // 7, which is all the 32-bit kind reads.
    sampler->m_Value = 0x100000007;
    EventDataT<int32_t>* narrow = SampleOnce<int32_t>("System.Int32", sampler.Get());
    EXPECT_EQ(narrow->GetMax(), 7);
    narrow->Release();
}

// No sample value is made up from a failing or unfit source: each gives 0.
TEST_F(ContinuousEventScriptCollectorsTest, AnUnfitSourceSamplesZero)
{
    Ref<IntSampler> small = ScriptRuntime::New<IntSampler>();
    // The box holds 4 bytes and the 64-bit kind needs 8, so the sample is 0, not 9 and not 9 mixed
    // with neighbouring memory.
    small->m_Value = 9;
    EventDataT<int64_t>* overRead = SampleOnce<int64_t>("System.Int64", small.Get());
    EXPECT_EQ(overRead->GetMax(), 0) << "a 32-bit box is not read as 64 bits";
    overRead->Release();

    Ref<Silent> silent = ScriptRuntime::New<Silent>();
    EventDataT<float>* withoutInvoke = SampleOnce<float>("System.Single", silent.Get());
    EXPECT_EQ(withoutInvoke->GetMax(), 0.0f);
    withoutInvoke->Release();

    Ref<ObjectSampler> reference = ScriptRuntime::New<ObjectSampler>();
    EventDataT<int64_t>* notAValue = SampleOnce<int64_t>("System.Int64", reference.Get());
    EXPECT_EQ(notAValue->GetMax(), 0) << "a reference is not read as a number";
    notAValue->Release();

    LogCapture log;
    Ref<FailingSampler> failing = ScriptRuntime::New<FailingSampler>();
    EventDataT<double>* thrown = SampleOnce<double>("System.Double", failing.Get());
    EXPECT_EQ(thrown->GetMax(), 0.0);
    EXPECT_TRUE(log.Contains("no sample"));
    thrown->Release();
}

// Rebinding moves the factory and its collector of that name to the new object; the
// histogram comes from a script array of the type.
TEST_F(ContinuousEventScriptCollectorsTest, RebindAndThresholdsComeFromTheScriptSide)
{
    Ref<LongSampler> first = ScriptRuntime::New<LongSampler>();
    first->m_Value = 1;
    Factory* factory = nullptr;
    EventDataT<int64_t>* event = SampleOnce<int64_t>("System.Int64", first.Get(), &factory);
    ScriptingObjectTypeToFactory* kind = m_Manager.FindScriptTypeFactory("System.Int64");

    Ref<LongSampler> second = ScriptRuntime::New<LongSampler>();
    second->m_Value = 6000000000;
    // "sampler" is the name SampleOnce put in the config. The existing event goes on with the
    // second object and keeps its first sample: count 2, maximum 6000000000.
    kind->Rebind(*factory, "sampler", second.Get());
    event->Update(m_Dispatcher, 1.0f);
    EXPECT_EQ(event->GetCount(), 2);
    EXPECT_EQ(event->GetMax(), 6000000000);
    EXPECT_EQ(static_cast<FactoryForScriptingObjectT<int64_t>*>(factory)->GetObject(), second.Get());

    Ref<ScriptRuntime::ArrayObject> values(ScriptRuntime::AllocateArray(ScriptRuntime::ClassOf<int64_t>(), 3));
    int64_t* data = static_cast<int64_t*>(values->Data());
    // Given as 10, 2, 5000000000 and read back in ascending order from index 1. Three values go in
    // and four thresholds come out, so index 0 is an extra entry in front.
    data[0] = 10;
    data[1] = 2;
    data[2] = 5000000000;
    kind->SetHistogramThresholds(*event, 5, values.Get());
    ASSERT_EQ(event->GetThresholds().size(), 4u) << "the count is cut to the array";
    EXPECT_EQ(event->GetThresholds()[1], 2);
    EXPECT_EQ(event->GetThresholds()[2], 10);
    EXPECT_EQ(event->GetThresholds()[3], 5000000000);
    event->Release();
    factory->Release();
}
} // namespace NuvroEngine::Analytics::ContinuousEvent
