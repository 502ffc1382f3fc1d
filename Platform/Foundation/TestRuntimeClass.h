#pragma once
// A run-time class a test registers in place of a plug-in's: the selectors it answers
// and what each does, and a record of every selector performed with its arguments.
// Registered under its name for the object's lifetime.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Platform/Foundation/NSObjectRuntime.h"

class TestRuntimeClass : public NSObjectClass
{
public:
    typedef std::function<FoundationObjectRef(const FoundationObjectRef& first, const FoundationObjectRef& second)> Method;

    explicit TestRuntimeClass(const char* name) : m_Name(name) { RegisterRuntimeClass(name, this); }
    ~TestRuntimeClass() override { UnregisterRuntimeClass(m_Name.c_str()); }
    TestRuntimeClass(const TestRuntimeClass&) = delete;
    TestRuntimeClass& operator=(const TestRuntimeClass&) = delete;

    // A method without a body answers nil.
    void AddMethod(const char* selector, Method method = nullptr) { m_Methods[selector] = std::move(method); }

    bool respondsToSelector(const char* selector) const override { return selector != nullptr && m_Methods.count(selector) != 0; }
    FoundationObjectRef performSelector(const char* selector, const FoundationObjectRef& first, const FoundationObjectRef& second) override
    {
        m_Performed.push_back({selector != nullptr ? selector : "", first, second});
        auto found = selector != nullptr ? m_Methods.find(selector) : m_Methods.end();
        if (found == m_Methods.end() || !found->second)
            return nullptr;
        return found->second(first, second);
    }

    struct Performed
    {
        std::string selector;
        FoundationObjectRef first;
        FoundationObjectRef second;
    };
    const std::vector<Performed>& GetPerformed() const { return m_Performed; }

private:
    std::string m_Name;
    std::map<std::string, Method> m_Methods;
    std::vector<Performed> m_Performed;
};
