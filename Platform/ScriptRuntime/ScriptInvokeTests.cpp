#include <atomic>
#include <barrier>
#include <cstddef>
#include <thread>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntimeTestClasses.h"

using namespace ScriptRuntime;
using namespace TestScripts;

namespace TestScripts
{
struct IShape;  // interface tag

class Outer : public Object
{
};
class Middle : public Object
{
};
class Inner : public Object
{
};

Ref<System::String> Calculator::Describe(Ref<System::String> prefix) const
{
    return System::String::New(prefix->ToUtf8() + std::to_string(m_Base));
}

void Calculator::Fail(Ref<System::String> message)
{
    Raise(CreateCorlibException("System", "InvalidOperationException", message->ToUtf8()).Get());
}

void Calculator::MakeNode(Ref<Node>* result, int32_t value)
{
    *result = New<Node>();
    (*result)->m_Value = value;
}

IEnumerator Counter::Count(int32_t limit)
{
    for (int32_t i = 0; i < limit; ++i)
    {
        int32_t value = i;
        co_yield Ref<Object>(Box(ClassOf<int32_t>(), &value));
    }
}

IEnumerator Counter::Outer()
{
    co_yield nullptr;
    co_yield Count(2);
    co_yield New<Node>();
}

IEnumerator Counter::Broken()
{
    co_yield nullptr;
    RaiseCorlibException("System", "InvalidOperationException", "broken step");
}
}

NUVRO_SCRIPT_INTERFACE(IShape, "Tests.dll", "Tests", "IShape")
{
    c.AbstractMethod<int32_t>("Kind");
}

NUVRO_SCRIPT_CLASS(Calculator, Object, "Tests.dll", "Tests", "Calculator")
{
    c.Implements<IShape>();
    c.Field("m_Base", &Calculator::m_Base);
    c.Method("Add", &Calculator::Add);
    c.Method("Describe", &Calculator::Describe);
    c.Method("Kind", &Calculator::Kind).Virtual();
    c.Method("Twice", &Calculator::Twice);
    c.Method("Fail", &Calculator::Fail);
    c.Method("MakeNode", &Calculator::MakeNode).ParameterAttributes(0, kParamOut);
    c.Method("IsPositive", &Calculator::IsPositive);
}

NUVRO_SCRIPT_CLASS(SubCalculator, Calculator, "Tests.dll", "Tests", "SubCalculator")
{
    c.Method("Kind", &SubCalculator::Kind).Virtual();
}

NUVRO_SCRIPT_CLASS(Counter, Object, "Tests.dll", "Tests", "Counter")
{
    c.Method("Count", &Counter::Count);
    c.Method("Outer", &Counter::Outer);
    c.Method("Broken", &Counter::Broken);
}

NUVRO_SCRIPT_CLASS(Outer, Object, "Tests.dll", "Tests", "Outer") {}
NUVRO_SCRIPT_CLASS(Middle, Object, "Tests.dll", "Tests", "Outer/Middle") {}
NUVRO_SCRIPT_CLASS(Inner, Object, "Tests.dll", "Tests", "Outer/Middle/Inner") {}

namespace
{
Object* Call(const char* name, Object* target, std::vector<void*> arguments, Object** exception = nullptr)
{
    const Method* method = FindMethod(GetObjectClass(target), name, static_cast<int>(arguments.size()));
    EXPECT_NE(nullptr, method) << name;
    return Invoke(method, target, arguments.data(), exception);
}
}

TEST_F(ScriptRuntimeTest, ClassesAreFoundByImageNamespaceAndNestedPath)
{
    Image* tests = OpenImage(GetDomain(), "Tests.dll");
    ASSERT_NE(nullptr, tests);
    EXPECT_EQ("Tests", tests->assemblyName);
    EXPECT_EQ(nullptr, OpenImage(GetDomain(), "Missing.dll"));
    struct Case
    {
        const char* nameSpace;
        const char* path;
        Class* expected;
    };
    const Case cases[] = {
        {"Tests", "Calculator", ClassOf<Calculator>()},
        {"Tests", "Outer/Middle", ClassOf<Middle>()},
        {"Tests", "Outer/Middle/Inner", ClassOf<Inner>()},
        {"Tests", "Outer/Missing/Inner", nullptr},
        {"Tests", "Middle", nullptr},  // nested classes are not top level
        {"Other", "Calculator", nullptr},
        {"Tests", "calculator", nullptr},
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.expected, FindClass(tests, test.nameSpace, test.path)) << test.path;
    EXPECT_EQ(ClassOf<Middle>(), ClassOf<Inner>()->declaringType);
    EXPECT_EQ("Tests.Outer/Middle/Inner", ClassOf<Inner>()->FullName());
    EXPECT_EQ(ClassOf<System::String>(), FindCorlibClass("System", "String"));
    EXPECT_NE(nullptr, FindCorlibClass("System.Collections", "IEnumerator"));
}

TEST_F(ScriptRuntimeTest, HierarchyQueriesSeparateBasesFromInterfaces)
{
    Class* shape = ClassOf<IShape>();
    Class* calculator = ClassOf<Calculator>();
    Class* sub = ClassOf<SubCalculator>();
    EXPECT_TRUE(IsSubclassOf(sub, calculator));
    EXPECT_TRUE(IsSubclassOf(sub, sub));
    EXPECT_TRUE(IsSubclassOf(sub, shape));
    EXPECT_TRUE(IsSubclassOf(sub, ClassOf<Object>()));
    EXPECT_FALSE(IsSubclassOf(calculator, sub));
    EXPECT_TRUE(ClassHasParent(sub, calculator));
    EXPECT_FALSE(ClassHasParent(sub, shape));
    EXPECT_TRUE(shape->IsInterface());
    EXPECT_TRUE(IsSubclassOf(ClassOf<Light>(), ClassOf<EngineObject>()));
    EXPECT_NE(0u, ClassOf<Light>()->kind & kKindEngineObjectWrapper) << "the wrapper kind is inherited";
    EXPECT_EQ(FindCorlibClass("System", "ValueType"), ClassOf<Pair>()->parent);
}

TEST_F(ScriptRuntimeTest, FieldsAndMethodsCarryTheirSignatures)
{
    Class* holder = ClassOf<Holder>();
    ASSERT_EQ(4u, holder->fields.size());
    EXPECT_EQ("m_Pair", holder->fields[0]->name);
    EXPECT_EQ(kTypeValueType, holder->fields[0]->type.code);
    EXPECT_EQ(kTypeSzArray, holder->fields[1]->type.code);
    EXPECT_EQ(ClassOf<Node>(), holder->fields[1]->type.klass->elementClass);
    EXPECT_EQ(kTypeString, holder->fields[2]->type.code);
    EXPECT_NE(0u, holder->fields[3]->flags & kFieldStatic);
    EXPECT_EQ(16, FindField(ClassOf<Pair>(), "node")->offset) << "value-type offsets count the object header";

    const Method* add = FindMethod(ClassOf<Calculator>(), "Add", -1);
    ASSERT_NE(nullptr, add);
    ASSERT_EQ(2, add->ParameterCount());
    EXPECT_EQ(kTypeI4, add->parameters[0].code);
    EXPECT_EQ(kTypeR4, add->parameters[1].code);
    EXPECT_EQ(kTypeI4, add->returnType.code);
    EXPECT_TRUE(add->IsInstance());
    EXPECT_FALSE(FindMethod(ClassOf<Calculator>(), "Twice", 1)->IsInstance());
    EXPECT_EQ(nullptr, FindMethod(ClassOf<Calculator>(), "Add", 3));
    EXPECT_EQ(add, FindMethod(ClassOf<SubCalculator>(), "Add", 2)) << "bases are searched";

    const Method* makeNode = FindMethod(ClassOf<Calculator>(), "MakeNode", 2);
    EXPECT_TRUE(makeNode->parameters[0].byRef);
    EXPECT_EQ(kParamOut, makeNode->parameters[0].attributes);
    EXPECT_EQ(ClassOf<Node>(), makeNode->parameters[0].klass);

    const Method* count = FindMethod(ClassOf<Counter>(), "Count", 1);
    EXPECT_EQ(FindCorlibClass("System.Collections", "IEnumerator"), count->returnType.klass) << "coroutines return IEnumerator";
    EXPECT_NE(nullptr, FindMethod(ClassOf<Calculator>(), ".ctor", 0)) << "ctor() registers the parameterless constructor";
}

TEST_F(ScriptRuntimeTest, NewObjectZeroesFieldsAndRunsNoConstructor)
{
    Ref<Calculator> raw(static_cast<Calculator*>(AllocateObject(ClassOf<Calculator>())));
    EXPECT_EQ(0, raw->m_Base);
    Object* exception = nullptr;
    EXPECT_TRUE(RunConstructor(raw.Get(), &exception));
    EXPECT_EQ(10, raw->m_Base);
    EXPECT_EQ(10, New<Calculator>()->m_Base) << "New<T> runs the script constructor";
    EXPECT_EQ(1, New<SubCalculator>()->Kind() - 1) << "C++ virtual dispatch is the script one";
}

TEST_F(ScriptRuntimeTest, InvokeBoxesValueResultsAndDispatchesVirtually)
{
    Ref<Calculator> calculator = New<Calculator>();
    int32_t a = 5;
    float b = 2.5f;
    Object* sum = Call("Add", calculator.Get(), {&a, &b});
    ASSERT_NE(nullptr, sum);
    EXPECT_EQ(ClassOf<int32_t>(), GetObjectClass(sum));
    EXPECT_EQ(17, *static_cast<int32_t*>(Unbox(sum)));

    Ref<System::String> prefix = System::String::New("base=");
    Object* text = Call("Describe", calculator.Get(), {prefix.Get()});
    EXPECT_EQ("base=10", static_cast<System::String*>(text)->ToUtf8());

    int32_t value = 21;
    Object* twice = Invoke(FindMethod(ClassOf<Calculator>(), "Twice", 1), nullptr, std::vector<void*>{&value}.data(), nullptr);
    EXPECT_EQ(42, *static_cast<int32_t*>(Unbox(twice)));

    Ref<SubCalculator> sub = New<SubCalculator>();
    const Method* baseKind = FindMethod(ClassOf<Calculator>(), "Kind", 0);
    const Method* interfaceKind = FindMethod(ClassOf<IShape>(), "Kind", 0);
    EXPECT_EQ(FindMethod(ClassOf<SubCalculator>(), "Kind", 0), GetVirtualMethod(sub.Get(), baseKind));
    EXPECT_EQ(baseKind, GetVirtualMethod(calculator.Get(), interfaceKind));
    EXPECT_EQ(2, *static_cast<int32_t*>(Unbox(Invoke(interfaceKind, sub.Get(), nullptr, nullptr))));
    EXPECT_EQ(1, *static_cast<int32_t*>(Unbox(Invoke(interfaceKind, calculator.Get(), nullptr, nullptr))));
}

TEST_F(ScriptRuntimeTest, FloatingArgumentsAndTargetsOutliveTheCall)
{
    Object* calculator = AllocateObject(ClassOf<Calculator>());
    RunConstructor(calculator, nullptr);
    Object* prefix = System::String::New("n").DetachFloating();
    Object* exception = nullptr;
    Object* text = Call("Describe", calculator, {prefix}, &exception);
    EXPECT_EQ(3u, Live()) << "target, argument and result stay until the next collection";
    EXPECT_EQ("n", static_cast<System::String*>(prefix)->ToUtf8());
    EXPECT_EQ("n10", static_cast<System::String*>(text)->ToUtf8());
    EXPECT_EQ(0u, prefix->RefCount());
    CollectGarbage();
    EXPECT_EQ(0u, Live());
}

TEST_F(ScriptRuntimeTest, ExceptionsStopAtTheInvocationBoundary)
{
    Ref<Calculator> calculator = New<Calculator>();
    Ref<System::String> message = System::String::New("no way");
    Object* exception = nullptr;
    EXPECT_EQ(nullptr, Call("Fail", calculator.Get(), {message.Get()}, &exception));
    EXPECT_EQ("System.InvalidOperationException", ExceptionClassName(exception));
    EXPECT_EQ("no way", ExceptionMessage(exception));

    const Method* add = FindMethod(ClassOf<Calculator>(), "Add", 2);
    EXPECT_EQ(nullptr, Invoke(add, nullptr, nullptr, &exception));
    EXPECT_EQ("System.NullReferenceException", ExceptionClassName(exception));

    EXPECT_EQ(nullptr, Invoke(FindMethod(ClassOf<IShape>(), "Kind", 0), New<Node>().Get(), nullptr, &exception));
    EXPECT_EQ("System.MissingMethodException", ExceptionClassName(exception)) << "a class that does not implement the interface";

    EXPECT_EQ(nullptr, Invoke(nullptr, nullptr, nullptr, &exception));
    EXPECT_EQ("System.MissingMethodException", ExceptionClassName(exception));
}

TEST_F(ScriptRuntimeTest, BoxedArgumentsAreConvertedAndCounted)
{
    Ref<Calculator> calculator = New<Calculator>();
    int32_t a = 1;
    float b = 4.0f;
    Object* arguments[] = {Box(ClassOf<int32_t>(), &a), Box(ClassOf<float>(), &b)};
    const Method* add = FindMethod(ClassOf<Calculator>(), "Add", 2);
    Object* exception = nullptr;
    EXPECT_EQ(15, *static_cast<int32_t*>(Unbox(InvokeBoxed(add, calculator.Get(), arguments, 2, &exception))));
    EXPECT_EQ(nullptr, exception);
    EXPECT_EQ(nullptr, InvokeBoxed(add, calculator.Get(), arguments, 1, &exception));
    EXPECT_EQ("System.Reflection.TargetParameterCountException", ExceptionClassName(exception));
    Object* missingValues[] = {nullptr, nullptr};
    EXPECT_EQ(10, *static_cast<int32_t*>(Unbox(InvokeBoxed(add, calculator.Get(), missingValues, 2, &exception)))) << "null reads as zero";
}

TEST_F(ScriptRuntimeTest, OutParametersFillTheCallersSlot)
{
    Ref<Calculator> calculator = New<Calculator>();
    Object* slot = nullptr;
    int32_t value = 8;
    Call("MakeNode", calculator.Get(), {&slot, &value});
    ASSERT_NE(nullptr, slot);
    EXPECT_EQ(8, static_cast<Node*>(slot)->m_Value);
    EXPECT_EQ(0u, slot->RefCount()) << "handed out floating: native code holds it through a handle if it keeps it";
    CollectGarbage();
    EXPECT_EQ(1, Node::s_Destroyed);
}

TEST_F(ScriptRuntimeTest, CoroutinesStepThroughTheirYields)
{
    Ref<Counter> counter = New<Counter>();
    IEnumerator numbers = counter->Count(3);
    std::vector<int32_t> seen;
    while (numbers->MoveNext())
        seen.push_back(*static_cast<int32_t*>(Unbox(numbers->get_Current().Get())));
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2}), seen);
    EXPECT_FALSE(numbers->MoveNext());
    EXPECT_EQ(nullptr, numbers->get_Current().Get());

    IEnumerator outer = counter->Outer();
    ASSERT_TRUE(outer->MoveNext());
    EXPECT_EQ(nullptr, outer->get_Current().Get());
    ASSERT_TRUE(outer->MoveNext());
    EXPECT_EQ(ClassOf<Enumerator>(), GetObjectClass(outer->get_Current().Get())) << "a nested enumerator is handed to the engine";
    ASSERT_TRUE(outer->MoveNext());
    EXPECT_EQ(ClassOf<Node>(), GetObjectClass(outer->get_Current().Get()));
    EXPECT_FALSE(outer->MoveNext());
}

TEST_F(ScriptRuntimeTest, CoroutineStepsRunThroughTheEnumeratorInterface)
{
    Ref<Counter> counter = New<Counter>();
    Object* exception = nullptr;
    int32_t limit = 1;
    Object* enumerator = Call("Count", counter.Get(), {&limit}, &exception);
    ASSERT_NE(nullptr, enumerator);
    Ref<Object> held(enumerator);
    const Method* moveNext = FindMethod(FindCorlibClass("System.Collections", "IEnumerator"), "MoveNext", 0);
    const Method* current = FindMethod(FindCorlibClass("System.Collections", "IEnumerator"), "get_Current", 0);
    EXPECT_TRUE(*static_cast<bool*>(Unbox(Invoke(moveNext, enumerator, nullptr, &exception))));
    EXPECT_EQ(0, *static_cast<int32_t*>(Unbox(Invoke(current, enumerator, nullptr, &exception))));
    EXPECT_FALSE(*static_cast<bool*>(Unbox(Invoke(moveNext, enumerator, nullptr, &exception))));

    IEnumerator broken = counter->Broken();
    EXPECT_TRUE(*static_cast<bool*>(Unbox(Invoke(moveNext, broken.Get(), nullptr, &exception))));
    EXPECT_EQ(nullptr, Invoke(moveNext, broken.Get(), nullptr, &exception));
    EXPECT_EQ("broken step", ExceptionMessage(exception));
    EXPECT_FALSE(broken->MoveNext()) << "a failed coroutine is over";
}

namespace
{
int32_t AddNumbers(int32_t a, int32_t b)
{
    return a + b;
}
float Half(float value)
{
    return value / 2;
}
int32_t MultiplyNumbers(int32_t a, int32_t b)
{
    return a * b;
}
}

TEST_F(ScriptRuntimeTest, InternalCallsResolveByNameAndSignature)
{
    AddInternalCall("Tests.Calculator::AddNumbers", &AddNumbers);
    AddInternalCall("Tests.Calculator::Half", &Half);
    static InternalCall<int32_t(int32_t, int32_t)> addNumbers("Tests.Calculator::AddNumbers");
    EXPECT_EQ(7, addNumbers(3, 4));
    EXPECT_EQ(9, addNumbers(4, 5)) << "cached";
    static InternalCall<int32_t(int32_t, int32_t)> bySignature("Tests.Calculator::AddNumbers(System.Int32,System.Int32)");
    EXPECT_EQ(5, bySignature(2, 3)) << "a signature text resolves through its bare name";
    static InternalCall<int32_t(int32_t, int32_t)> otherArguments("Tests.Calculator::AddNumbers(System.Int64)");
    EXPECT_EQ(3, otherArguments(1, 2)) << "whatever its argument list says";
    static InternalCall<int32_t(int32_t)> missing("Tests.Calculator::Missing(System.Int32)");
    for (int attempt = 0; attempt < 3; ++attempt)
        EXPECT_THROW(missing(attempt), ScriptException) << "a miss is not cached: every call raises";

    struct Case
    {
        const char* name;
        std::function<void()> call;
        const char* message;
    };
    const Case cases[] = {
        {"missing name", [] { static InternalCall<int32_t(int32_t)> call("Tests.Calculator::Missing"); call(1); }, "Tests.Calculator::Missing"},
        {"missing signature text", [] { static InternalCall<int32_t(int32_t)> call("Tests.Calculator::Missing(System.Int32)"); call(1); },
         "Tests.Calculator::Missing(System.Int32)"},
        {"other signature", [] { static InternalCall<int32_t(float)> call("Tests.Calculator::Half"); call(1.0f); },
         "The internal call 'Tests.Calculator::Half' is registered with another signature."},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        try
        {
            test.call();
            ADD_FAILURE() << "no exception";
        }
        catch (ScriptException& exception)
        {
            EXPECT_EQ("System.MissingMethodException", ExceptionClassName(exception.GetException()));
            EXPECT_EQ(test.message, ExceptionMessage(exception.GetException()));
        }
    }
}

TEST_F(ScriptRuntimeTest, InternalCallCachesDoNotOutliveTheRuntime)
{
    static InternalCall<float(float)> half("Tests.Calculator::Half");
    AddInternalCall("Tests.Calculator::Half", &Half);
    EXPECT_EQ(2.0f, half(4.0f));
    Shutdown();
    InitializeDomain("Tests");
    EXPECT_EQ(nullptr, FindInternalCall("Tests.Calculator::Half", nullptr)) << "a restart registers its calls again";
    EXPECT_THROW(half(4.0f), ScriptException);
}

TEST_F(ScriptRuntimeTest, AResolvedCallTakesTheFunctionRegisteredAfterARestart)
{
    static InternalCall<int32_t(int32_t, int32_t)> combine("Tests.Calculator::Combine");
    AddInternalCall("Tests.Calculator::Combine", &AddNumbers);
    EXPECT_EQ(7, combine(3, 4));
    {
        // A call cached in a slot that is gone by the time the runtime stops.
        InternalCall<int32_t(int32_t, int32_t)> passing("Tests.Calculator::Combine");
        EXPECT_EQ(5, passing(2, 3));
    }
    Shutdown();
    AddInternalCall("Tests.Calculator::Combine", &MultiplyNumbers);
    InitializeDomain("Tests");
    EXPECT_EQ(12, combine(3, 4)) << "the new start's function, not the cached one";
    InternalCall<int32_t(int32_t, int32_t)> fresh("Tests.Calculator::Combine");
    EXPECT_EQ(6, fresh(2, 3));
}

TEST_F(ScriptRuntimeTest, InternalCallResolvesFromManyAttachedThreadsAtOnce)
{
    // Each generation of the runtime makes every thread resolve the cached call
    // again, all of them on their first call at the same moment.
    InternalCall<int32_t(int32_t, int32_t)> add("Tests.Calculator::AddNumbers");
    constexpr int kThreads = 4;
    for (int generation = 0; generation < 2; ++generation)
    {
        SCOPED_TRACE(generation);
        if (generation > 0)
        {
            Shutdown();
            InitializeDomain("Tests");
        }
        AddInternalCall("Tests.Calculator::AddNumbers", &AddNumbers);
        std::barrier start(kThreads);
        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                AttachCurrentThread();
                start.arrive_and_wait();
                for (int32_t i = 0; i < 500; ++i)
                    if (add(i, t) != i + t)
                        ++wrong;
            });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(0, wrong.load());
    }
}

namespace
{
// An engine object kept in a slot, and a read of its value that counts its calls.
struct Gauge
{
    int64_t before;
    float level;
};
Gauge s_Gauge{0, 0.0f};
const Gauge* s_GaugeSlot = nullptr;
int s_GaugeReads = 0;
float ReadGauge()
{
    ++s_GaugeReads;
    return s_GaugeSlot != nullptr ? s_GaugeSlot->level : 0.0f;
}
float ReadGaugeTwice()
{
    return 2.0f * ReadGauge();
}
const InternalCallReadInPlace s_GaugeInPlace{&s_GaugeSlot, offsetof(Gauge, level)};
} // namespace

TEST_F(ScriptRuntimeTest, ACallMarkedAsAReadInPlaceIsReadWithoutACallUntilItIsRegisteredAgain)
{
    s_GaugeSlot = &s_Gauge;
    s_Gauge.level = 1.5f;
    s_GaugeReads = 0;
    AddInternalCall("Tests.Gauge::get_level", &ReadGauge);
    MarkInternalCallReadInPlace("Tests.Gauge::get_level", reinterpret_cast<const void*>(&ReadGaugeTwice), &s_GaugeInPlace);
    EXPECT_EQ(nullptr, FindInternalCallReadInPlace("Tests.Gauge::get_level", nullptr)) << "a mark for another function is not taken";
    MarkInternalCallReadInPlace("Tests.Gauge::get_level", reinterpret_cast<const void*>(&ReadGauge), &s_GaugeInPlace);
    EXPECT_EQ(&s_GaugeInPlace, FindInternalCallReadInPlace("Tests.Gauge::get_level()", InternalCallSignature<float()>()));
    EXPECT_EQ(nullptr, FindInternalCallReadInPlace("Tests.Gauge::get_level", InternalCallSignature<int32_t()>())) << "another signature";

    InternalCall<float()> level("Tests.Gauge::get_level()");
    EXPECT_EQ(1.5f, level()) << "the first read resolves through the function";
    EXPECT_EQ(1, s_GaugeReads);
    s_Gauge.level = 2.25f;
    EXPECT_EQ(2.25f, level());
    EXPECT_EQ(1, s_GaugeReads) << "read in place, not called";
    s_GaugeSlot = nullptr;
    EXPECT_EQ(0.0f, level()) << "an empty slot: the function answers";
    EXPECT_EQ(2, s_GaugeReads);
    s_GaugeSlot = &s_Gauge;
    EXPECT_EQ(2.25f, level());
    EXPECT_EQ(2, s_GaugeReads) << "in place again";

    // A replacement (a test's own read) drops the mark: a slot that resolves after it calls.
    AddInternalCall("Tests.Gauge::get_level", &ReadGaugeTwice);
    EXPECT_EQ(nullptr, FindInternalCallReadInPlace("Tests.Gauge::get_level", nullptr));
    InternalCall<float()> replaced("Tests.Gauge::get_level()");
    EXPECT_EQ(4.5f, replaced());
    EXPECT_EQ(4.5f, replaced());
    EXPECT_EQ(4, s_GaugeReads);

    // A restart forgets the resolved slot's mark with its function.
    Shutdown();
    InitializeDomain("Tests");
    AddInternalCall("Tests.Gauge::get_level", &ReadGauge);
    EXPECT_EQ(2.25f, level());
    EXPECT_EQ(2.25f, level());
    EXPECT_EQ(6, s_GaugeReads) << "unmarked after the restart: every read calls";
    s_GaugeSlot = nullptr;
}

TEST_F(ScriptRuntimeTest, AClassMakesOneTypeObjectWhenManyThreadsAskAtOnce)
{
    Class* fresh = ClassBuilder("Tests.dll", "Tests", "AskedByManyThreads").Parent(ClassOf<Object>());
    constexpr int kThreads = 4;
    std::barrier start(kThreads);
    std::vector<Object*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            AttachCurrentThread();
            start.arrive_and_wait();
            for (int i = 0; i < 200; ++i)
                seen[size_t(t)] = GetTypeObject(fresh);
        });
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_NE(nullptr, seen[0]);
    for (Object* object : seen)
        EXPECT_EQ(seen[0], object);
    EXPECT_EQ(fresh, ClassFromTypeObject(seen[0]));
}

namespace
{
std::vector<std::pair<std::string, const void*>> s_Observed;
void ObserveRegistration(const char* name, const void* function)
{
    s_Observed.emplace_back(name, function);
}
}

TEST_F(ScriptRuntimeTest, RegistrationObserversHearEarlierAndLaterCallsUntilRemoved)
{
    s_Observed.clear();
    AddInternalCall("Tests.Calculator::AddNumbers", &AddNumbers);
    AddInternalCallRegistrationCallback(&ObserveRegistration);
    AddInternalCallRegistrationCallback(&ObserveRegistration);
    AddInternalCall("Tests.Calculator::Half", &Half);
    RemoveInternalCallRegistrationCallback(&ObserveRegistration);
    AddInternalCall("Tests.Calculator::Unheard", &Half);

    const std::vector<std::pair<std::string, const void*>> expected = {
        {"Tests.Calculator::AddNumbers", reinterpret_cast<const void*>(&AddNumbers)},
        {"Tests.Calculator::Half", reinterpret_cast<const void*>(&Half)},
    };
    EXPECT_EQ(expected, s_Observed);
    s_Observed.clear();
}

TEST_F(ScriptRuntimeTest, ClassBuilderMakesOddClassesAtRunTime)
{
    ClassBuilder builder("Odd.dll", "", "Sparse");
    builder.Parent(ClassOf<Object>());
    Field& small = builder.AddField("small", TypeOf<uint8_t>());
    Field& wide = builder.AddField("wide", TypeOf<int64_t>());
    Field& link = builder.AddField("link", TypeOf<Ref<Node>>());
    Class* sparse = builder.Get();
    EXPECT_EQ(16, small.offset);
    EXPECT_EQ(24, wide.offset);
    EXPECT_EQ(32, link.offset);
    EXPECT_EQ(40u, sparse->instanceSize);
    EXPECT_EQ(sparse, FindClass(OpenImage(GetDomain(), "Odd.dll"), "", "Sparse"));

    {
        Ref<Object> object(AllocateObject(sparse));
        *reinterpret_cast<Ref<Node>*>(reinterpret_cast<char*>(object.Get()) + 32) = New<Node>();
    }
    EXPECT_EQ(1, Node::s_Destroyed) << "a built class releases its reference fields";

    ClassBuilder colour("Odd.dll", "Odd", "Colour");
    colour.Enum(ClassOf<uint8_t>());
    EXPECT_TRUE(colour.Get()->IsValueType());
    EXPECT_EQ(1u, colour.Get()->ElementSize());
    EXPECT_EQ(ClassOf<uint8_t>(), colour.Get()->elementClass);

    ClassBuilder list("Odd.dll", "Odd", "Box`1");
    list.GenericDefinition();
    Class* ofInt = GetInflatedClass(list.Get(), {ClassOf<int32_t>()});
    EXPECT_EQ(ofInt, GetInflatedClass(list.Get(), {ClassOf<int32_t>()}));
    EXPECT_NE(ofInt, GetInflatedClass(list.Get(), {ClassOf<float>()}));
    EXPECT_NE(0u, ofInt->kind & kKindInflated);
    EXPECT_EQ(nullptr, GetInflatedClass(ofInt, {ClassOf<int32_t>()}));

    Class* grid = GetArrayClass(ClassOf<float>(), 2);
    EXPECT_EQ("Single[,]", grid->name);
    EXPECT_EQ(grid, GetArrayClass(ClassOf<float>(), 2));
    EXPECT_EQ(nullptr, GetArrayClass(ClassOf<float>(), 0));
}

TEST_F(ScriptRuntimeTest, StringsConvertBetweenUtf8AndUtf16)
{
    struct Case
    {
        const char* utf8;
        std::u16string utf16;
        const char* back;
    };
    const Case cases[] = {
        {"", u"", ""},
        {"plain", u"plain", "plain"},
        {"Gr\xC3\xBC\xC3\x9F" "e", u"Gr\u00FC\u00DF" "e", "Gr\xC3\xBC\xC3\x9F" "e"},
        {"\xF0\x9F\x98\x80", u"\U0001F600", "\xF0\x9F\x98\x80"},
        {"a\xFF" "b", u"a\uFFFD" "b", "a\xEF\xBF\xBD" "b"},        // invalid byte
        {"\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // overlong
        {"\xC3", u"\uFFFD", "\xEF\xBF\xBD"},                          // cut short
        // ASCII is taken eight bytes a step: a letter outside it in the first word, in
        // the last whole word and in the bytes after the last whole word.
        {"sixteen letters!", u"sixteen letters!", "sixteen letters!"},
        {"ab\xC3\xA9" "defghijklmnop", u"ab\u00E9defghijklmnop", "ab\xC3\xA9" "defghijklmnop"},
        {"abcdefghijklmn\xC3\xA9", u"abcdefghijklmn\u00E9", "abcdefghijklmn\xC3\xA9"},
        {"abcdefgh\xC3\xA9", u"abcdefgh\u00E9", "abcdefgh\xC3\xA9"},
        {"abcdefghijklmnop\x80", u"abcdefghijklmnop\uFFFD", "abcdefghijklmnop\xEF\xBF\xBD"},
    };
    for (const Case& test : cases)
    {
        Ref<System::String> text = System::String::New(test.utf8);
        EXPECT_EQ(test.utf16, std::u16string(text->View())) << test.utf8;
        EXPECT_EQ(test.back, text->ToUtf8()) << test.utf8;
        EXPECT_EQ(u'\0', text->Chars()[text->Length()]);
    }
    EXPECT_EQ("\xEF\xBF\xBD", System::String::NewUtf16(u"\xD800")->ToUtf8()) << "a lone surrogate";
}

namespace TestScripts
{
struct Span
{
    int32_t Length() const { return end - start; }
    void Shift(int32_t amount)
    {
        start += amount;
        end += amount;
    }
    int32_t start;
    int32_t end;
};

class Inventory : public Object
{
public:
    Ref<System::Collections::Generic::List<int32_t>> m_Counts;
    Ref<Array<Span>> m_Spans;
};
}

enum class Facing : int16_t
{
    Left = -1,
    Right = 1,
};

NUVRO_SCRIPT_STRUCT(Facing, "Tests.dll", "Tests", "Facing") {}

NUVRO_SCRIPT_STRUCT(Span, "Tests.dll", "Tests", "Span")
{
    c.Field("start", &Span::start);
    c.Field("end", &Span::end);
    c.Method("get_Length", &Span::Length);
    c.Method("Shift", &Span::Shift);
}

static double Weigh(int32_t a, int64_t b, float c, double d, bool e, uint8_t f, int16_t g, uint32_t h, uint64_t i, char16_t j,
                    Ref<System::String> k, Span* l)
{
    return a + static_cast<double>(b) + c + d + (e ? 1 : 0) + f + g + h + static_cast<double>(i) + j + k->Length() + l->Length();
}

NUVRO_SCRIPT_CLASS(Inventory, Object, "Tests.dll", "Tests", "Inventory")
{
    c.Method("Weigh", &Weigh);
    c.Field("m_Counts", &Inventory::m_Counts);
    c.Field("m_Spans", &Inventory::m_Spans);
}

TEST_F(ScriptRuntimeTest, ValueTypeMethodsRunOnTheValuesAddress)
{
    Span span{2, 7};
    Object* exception = nullptr;
    EXPECT_EQ(5, *static_cast<int32_t*>(Unbox(Invoke(FindMethod(ClassOf<Span>(), "get_Length", 0), &span, nullptr, &exception))));
    int32_t amount = 3;
    void* arguments[] = {&amount};
    Invoke(FindMethod(ClassOf<Span>(), "Shift", 1), &span, arguments, &exception);
    EXPECT_EQ(5, span.start) << "the method changed the caller's value";
    EXPECT_EQ(20, FindField(ClassOf<Span>(), "end")->offset) << "value-type offsets count the object header";
}

TEST_F(ScriptRuntimeTest, FieldsOfGenericAndArrayTypesNameTheirClasses)
{
    Class* inventory = ClassOf<Inventory>();
    const Field* counts = FindField(inventory, "m_Counts");
    EXPECT_EQ(kTypeGenericInst, counts->type.code);
    ASSERT_NE(nullptr, counts->type.klass);
    EXPECT_EQ(ClassOf<System::Collections::Generic::List<int32_t>>(), counts->type.klass);
    EXPECT_EQ(ClassOf<int32_t>(), counts->type.klass->genericArguments.at(0));
    const Field* spans = FindField(inventory, "m_Spans");
    EXPECT_EQ(kTypeSzArray, spans->type.code);
    EXPECT_EQ(ClassOf<Span>(), spans->type.klass->elementClass);

    Ref<Inventory> bag = New<Inventory>();
    bag->m_Counts = New<System::Collections::Generic::List<int32_t>>();
    bag->m_Counts->Add(4);
    bag->m_Spans = NewArray<Span>(2);
    (*bag->m_Spans)[1].end = 9;
    EXPECT_EQ(9, static_cast<Span*>(bag->m_Spans->Data())[1].end);
    EXPECT_EQ(8u, ClassOf<Span>()->ElementSize());
}

TEST_F(ScriptRuntimeTest, EnumsAreValueTypesOverTheirUnderlyingInteger)
{
    Class* facing = ClassOf<Facing>();
    EXPECT_NE(0u, facing->kind & kKindEnum);
    EXPECT_TRUE(facing->IsValueType());
    EXPECT_EQ(ClassOf<int16_t>(), facing->elementClass);
    EXPECT_EQ(FindCorlibClass("System", "Enum"), facing->parent);
    EXPECT_EQ(2u, facing->ElementSize());
    ASSERT_NE(nullptr, FindField(facing, "value__"));
    EXPECT_EQ(16, FindField(facing, "value__")->offset);
    Facing left = Facing::Left;
    Ref<Object> boxed(Box(facing, &left));
    EXPECT_EQ(-1, *static_cast<int16_t*>(Unbox(boxed.Get())));
}

TEST_F(ScriptRuntimeTest, TwelveArgumentsOfEveryKindArriveInOrder)
{
    const Method* weigh = FindMethod(ClassOf<Inventory>(), "Weigh", 12);
    ASSERT_NE(nullptr, weigh);
    EXPECT_FALSE(weigh->IsInstance());
    EXPECT_TRUE(weigh->parameters[11].byRef);
    int32_t a = 1;
    int64_t b = 2;
    float c = 3;
    double d = 4;
    bool e = true;
    uint8_t f = 6;
    int16_t g = 7;
    uint32_t h = 8;
    uint64_t i = 9;
    char16_t j = 10;
    Ref<System::String> k = System::String::New("eleven-long");
    Span l{0, 12};
    void* arguments[] = {&a, &b, &c, &d, &e, &f, &g, &h, &i, &j, k.Get(), &l};
    Object* exception = nullptr;
    Object* result = Invoke(weigh, nullptr, arguments, &exception);
    ASSERT_NE(nullptr, result);
    EXPECT_EQ(ClassOf<double>(), GetObjectClass(result));
    EXPECT_EQ(74.0, *static_cast<double*>(Unbox(result)));  // 1 + 2 + 3 + 4 + true + 6 + 7 + 8 + 9 + 10 + 11 + 12
}
