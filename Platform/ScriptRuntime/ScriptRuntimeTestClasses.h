/*
 * Gives the runtime's tests small script classes with known behaviour and a fixture that starts
 * and stops the runtime around each test. Node counts its own destruction, so tests can tell when
 * objects die, and Holder keeps nodes through a nested struct, an array and a static. The
 * calculator and counter classes offer methods to invoke, override, fail and iterate. The fixture
 * resets the count after the start and drops the static reference before the stop.
 */
#pragma once
// Small script classes shared by the runtime's tests ("Tests.dll").

#include <mutex>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace TestScripts
{
using namespace ScriptRuntime;

class Node : public Object
{
public:
    ~Node() override
    {
        // Nodes may be released on several threads, so the count and the list change under one
        // lock.
        std::lock_guard<std::mutex> lock(s_DestroyedMutex);
        ++s_Destroyed;
        if (s_DestroyedValues != nullptr)
            s_DestroyedValues->push_back(m_Value);
    }
    Ref<Node> m_Next;
    int32_t m_Value;
    Ref<Object> m_Other;
    static inline int s_Destroyed = 0;
    // When set, the values of the destroyed nodes in the order they went.
    static inline std::vector<int32_t>* s_DestroyedValues = nullptr;
    static inline std::mutex s_DestroyedMutex;
};

// Stands for a native engine object: its first field is the native pointer.
class EngineObject : public Object
{
public:
    void* m_CachedPtr;
};

class Light : public EngineObject
{
public:
    float m_Range;
};

// Held by value in Holder, so its reference lies inside the holder's own memory.
struct Pair
{
    Ref<Node> node;
    int32_t number;
};

class Holder : public Object
{
public:
    Pair m_Pair;
    Ref<Array<Ref<Node>>> m_Nodes;
    Ref<System::String> m_Name;
    static inline Ref<Node> s_Root;
};

class Calculator : public Object
{
public:
    void ctor() { m_Base = 10; }
    // The float is cut toward zero: after ctor, Add(5, 2.9f) gives 10 + 5 + 2 = 17.
    int32_t Add(int32_t a, float b) { return m_Base + a + static_cast<int32_t>(b); }
    Ref<System::String> Describe(Ref<System::String> prefix) const;
    virtual int32_t Kind() { return 1; }
    static int32_t Twice(int32_t value) { return value * 2; }
    void Fail(Ref<System::String> message);
    void MakeNode(Ref<Node>* result, int32_t value);
    bool IsPositive(int32_t value) { return value > 0; }

    int32_t m_Base;
};

class SubCalculator : public Calculator
{
public:
    int32_t Kind() override { return 2; }
};

class Counter : public Object
{
public:
    IEnumerator Count(int32_t limit);
    IEnumerator Outer();
    IEnumerator Broken();
};
}

#include <gtest/gtest.h>

// Every test runs on a freshly started runtime, so no test sees another's objects.
class ScriptRuntimeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Tests");
        TestScripts::Node::s_Destroyed = 0;
    }
    void TearDown() override
    {
        // Must come before Shutdown, which frees every object; otherwise the static would point at
        // freed memory.
        TestScripts::Holder::s_Root = nullptr;
        ScriptRuntime::Shutdown();
    }
    static size_t Live() { return ScriptRuntime::GetLiveObjectCount(); }
    static std::string ExceptionClassName(ScriptRuntime::Object* exception)
    {
        // No exception gives an empty string, so a test can compare the result without a null
        // check.
        return exception != nullptr ? ScriptRuntime::GetObjectClass(exception)->FullName() : std::string();
    }
    static std::string ExceptionMessage(ScriptRuntime::Object* exception)
    {
        // The cast is unchecked, so the object must be a System::Exception.
        auto* thrown = static_cast<System::Exception*>(exception);
        return thrown != nullptr ? System::String::Utf8Of(thrown->m_Message) : std::string();
    }
};
