#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntimeTestClasses.h"

namespace TestScripts
{
class StraightCallBase : public ScriptRuntime::Object
{
public:
    void Add(int32_t value) { m_Total += value; }
    virtual void Hit(int32_t value) { m_Total += value; }
    void Widen(int64_t value) { m_Total += static_cast<int32_t>(value) * 10; }
    int32_t Doubled(int32_t value) const { return m_Total + 2 * value; }
    void Fail(int32_t) { ScriptRuntime::ThrowNullReferenceException(); }
    int32_t m_Total = 0;
};

class StraightCallDerived : public StraightCallBase
{
public:
    void Hit(int32_t value) override { m_Total += 100 * value; }
};

// A second base after the object's own fields: its members take `this` at an offset.
struct StraightCallCounter
{
    void Count(int32_t value) { m_Count += value; }
    int32_t m_Count = 0;
};

class StraightCallMixed : public ScriptRuntime::Object, public StraightCallCounter
{
public:
    int64_t m_Padding = 0;
};
} // namespace TestScripts

NUVRO_SCRIPT_CLASS(TestScripts::StraightCallBase, ScriptRuntime::Object, "Tests.dll", "Tests", "StraightCallBase")
{
    using TestScripts::StraightCallBase;
    c.Method("Add", &StraightCallBase::Add);
    c.Method("Hit", &StraightCallBase::Hit);
    c.Method("Fail", &StraightCallBase::Fail);
    c.Method("Doubled", &StraightCallBase::Doubled);
}
NUVRO_SCRIPT_CLASS(TestScripts::StraightCallDerived, TestScripts::StraightCallBase, "Tests.dll", "Tests", "StraightCallDerived") {}
NUVRO_SCRIPT_CLASS(TestScripts::StraightCallMixed, ScriptRuntime::Object, "Tests.dll", "Tests", "StraightCallMixed") {}

namespace
{
using namespace ScriptRuntime;
using namespace TestScripts;
using Handler = Delegate<void(int32_t)>;

const Method& Registered(const char* name)
{
    const Method* method = FindMethod(ClassOf<StraightCallBase>(), name, 1);
    EXPECT_NE(nullptr, method) << name;
    return *method;
}

// Every way of binding a member calls the member the language would call, on the right
// object; only non-virtual members of the delegate's own signature jump straight.
TEST_F(ScriptRuntimeTest, BoundMembersCallTheirOwnCodeOnTheRightObject)
{
    Ref<StraightCallBase> base = New<StraightCallBase>();
    Ref<StraightCallDerived> derived = New<StraightCallDerived>();
    Ref<StraightCallMixed> mixed = New<StraightCallMixed>();
    struct Case
    {
        const char* what;
        std::function<Handler()> make;
        std::function<int32_t()> result;
        bool straight;
    };
    const Case cases[] = {
        {"plain member", [&] { return Handler(base, &StraightCallBase::Add); }, [&] { return base->m_Total; }, true},
        {"base member on a derived target", [&] { return Handler(derived, &StraightCallBase::Add); }, [&] { return derived->m_Total; }, true},
        {"virtual member", [&] { return Handler(Ref<StraightCallBase>(derived.Get()), &StraightCallBase::Hit); }, [&] { return derived->m_Total; }, false},
        {"member of a second base", [&] { return Handler(mixed, &StraightCallCounter::Count); }, [&] { return mixed->m_Count; }, true},
        {"pointer adjusted to the derived class",
         [&] { return Handler(mixed, static_cast<void (StraightCallMixed::*)(int32_t)>(&StraightCallCounter::Count)); },
         [&] { return mixed->m_Count; },
         true},
        {"member of another parameter type", [&] { return Handler(base, &StraightCallBase::Widen); }, [&] { return base->m_Total; }, false},
        {"registered member", [&] { return Handler::ForMethod(base.Get(), Registered("Add")); }, [&] { return base->m_Total; }, true},
        {"registered virtual member", [&] { return Handler::ForMethod(derived.Get(), Registered("Hit")); }, [&] { return derived->m_Total; }, false},
    };
    const int32_t expected[] = {2, 2, 200, 2, 2, 20, 2, 200};
    int index = 0;
    for (const Case& c : cases)
    {
        base->m_Total = derived->m_Total = mixed->m_Count = 0;
        const Handler handler = c.make();
        EXPECT_EQ(c.straight, handler.StraightEntry() != nullptr) << c.what;
        handler(2);
        EXPECT_EQ(expected[index++], c.result()) << c.what;
        EXPECT_TRUE(handler == c.make()) << c.what << ": equal to the same binding";
    }
    EXPECT_EQ(0, mixed->m_Padding) << "the second base's member wrote its own field";
}

// A straight call returns the member's result and lets the member's script exception
// leave as it came.
TEST_F(ScriptRuntimeTest, StraightCallsReturnResultsAndPassExceptionsOn)
{
    Ref<StraightCallBase> base = New<StraightCallBase>();
    base->m_Total = 5;
    const Delegate<int32_t(int32_t)> doubled(base, &StraightCallBase::Doubled);
    ASSERT_NE(nullptr, doubled.StraightEntry());
    EXPECT_EQ(11, doubled(3));
    EXPECT_EQ(11, Delegate<int32_t(int32_t)>::ForMethod(base.Get(), Registered("Doubled"))(3));

    const Handler bound(base, &StraightCallBase::Fail);
    const Handler registered = Handler::ForMethod(base.Get(), Registered("Fail"));
    ASSERT_NE(nullptr, bound.StraightEntry());
    ASSERT_NE(nullptr, registered.StraightEntry());
    EXPECT_EQ("System.NullReferenceException", ScriptExceptionRaisedBy([&] { bound(1); }));
    EXPECT_EQ("System.NullReferenceException", ScriptExceptionRaisedBy([&] { registered(1); }));
    EXPECT_FALSE(bound == registered) << "a bound and a registered call of one member stay different methods";
}
} // namespace
