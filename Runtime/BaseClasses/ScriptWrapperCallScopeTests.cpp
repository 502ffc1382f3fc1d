#include "Runtime/BaseClasses/ScriptWrapperCallScope.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "Runtime/BaseClasses/ObjectModelTestFixture.h"

namespace
{
class WrappedThing : public EditorExtension
{
public:
    WrappedThing(MemLabelId label, int creationMode) : EditorExtension(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
};
TypeRecord WrappedThing::s_Type;

// A handle backend whose handle numbers are the order of their making; it notes every
// freed handle.
std::vector<ScriptingGCHandle> s_Freed;
ScriptingGCHandle s_NextHandle = 1;
ScriptingGCHandle NewHandle(ScriptingObjectPtr)
{
    return s_NextHandle++;
}
ScriptingObjectPtr NoTarget(ScriptingGCHandle)
{
    return nullptr;
}
void NoteFreed(ScriptingGCHandle handle)
{
    s_Freed.push_back(handle);
}

// Stand-ins for script wrappers: the header and the native pointer after it.
struct FakeWrapper
{
    alignas(8) unsigned char bytes[32] = {};
    ScriptingObjectPtr Get() { return reinterpret_cast<ScriptingObjectPtr>(bytes); }
};

class ScriptWrapperCallScopeTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterObjectClass({&WrappedThing::s_Type, EditorExtension::GetTypeStatic(), "WrappedThing", "", "Core", 100950, sizeof(WrappedThing),
                             &ProduceObjectOfType<WrappedThing>});
    }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        m_SavedBackend = g_ScriptHandleBackend;
        g_ScriptHandleBackend = ScriptHandleBackend{&NewHandle, &NewHandle, &NoTarget, &NoteFreed};
        s_Freed.clear();
        s_NextHandle = 1;
    }
    void TearDown() override
    {
        g_ScriptHandleBackend = m_SavedBackend;
        ObjectModelTest::TearDown();
    }
    // An object holding a wrapper of its own; the handle it got is the next number.
    WrappedThing* MakeWrapped(FakeWrapper& wrapper)
    {
        WrappedThing* thing = NewObject<WrappedThing>();
        thing->SetScriptWrapper(wrapper.Get());
        Scripting::SetCachedPtr(wrapper.Get(), thing);
        return thing;
    }

private:
    ScriptHandleBackend m_SavedBackend;
};

// Each row opens scopes on the wrappers named (0: the first object's, 1: the second's),
// outermost first, releases the first object's wrapper inside the innermost, and notes
// the freed handles at that moment and after each scope closes, innermost first.
TEST_F(ScriptWrapperCallScopeTest, AReleaseOfACalledWrapperWaitsForTheOutermostScopeOfIt)
{
    struct Row
    {
        const char* name;
        std::vector<int> scopes;
        std::vector<ScriptingGCHandle> freedAtRelease;
        std::vector<std::vector<ScriptingGCHandle>> freedAfterEachClose;
    };
    const std::vector<Row> rows = {
        {"no scope", {}, {1}, {}},
        {"a scope of another wrapper", {1}, {1}, {{1}}},
        {"a scope of the wrapper", {0}, {}, {{1}}},
        {"the wrapper's scope inside another's", {1, 0}, {}, {{1}, {1}}},
        {"another's scope inside the wrapper's", {0, 1}, {}, {{}, {1}}},
        {"two scopes of the wrapper", {0, 0}, {}, {{}, {1}}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        s_Freed.clear();
        s_NextHandle = 1;
        FakeWrapper wrappers[2];
        WrappedThing* first = MakeWrapped(wrappers[0]);
        WrappedThing* second = MakeWrapped(wrappers[1]);
        std::vector<std::optional<ScriptWrapperCallScope>> scopes(row.scopes.size());
        for (size_t i = 0; i < row.scopes.size(); ++i)
            scopes[i].emplace(wrappers[row.scopes[i]].Get());

        first->SetScriptWrapper(nullptr);
        EXPECT_EQ(row.freedAtRelease, s_Freed);
        // The object lets its wrapper go at once, whoever frees the handle.
        EXPECT_FALSE(first->GetScriptObjectHandle().HasTarget());
        EXPECT_EQ(nullptr, Scripting::GetCachedPtr(wrappers[0].Get()));

        std::vector<std::vector<ScriptingGCHandle>> afterEachClose;
        for (size_t i = scopes.size(); i-- > 0;)
        {
            scopes[i].reset();
            afterEachClose.push_back(s_Freed);
        }
        EXPECT_EQ(row.freedAfterEachClose, afterEachClose);
        Object::DestroyPersistentAware(second);
        Object::DestroyPersistentAware(first);
        EXPECT_EQ((std::vector<ScriptingGCHandle>{1, 2}), s_Freed);
    }
}

// Destroying the object from inside a call on its wrapper is the case the scope serves.
TEST_F(ScriptWrapperCallScopeTest, DestroyingTheObjectDuringTheCallFreesItsHandleWhenTheScopeCloses)
{
    FakeWrapper wrapper;
    WrappedThing* thing = MakeWrapped(wrapper);
    {
        ScriptWrapperCallScope hold(wrapper.Get());
        Object::DestroyPersistentAware(thing);
        EXPECT_TRUE(s_Freed.empty());
        EXPECT_EQ(nullptr, Scripting::GetCachedPtr(wrapper.Get()));
    }
    EXPECT_EQ((std::vector<ScriptingGCHandle>{1}), s_Freed);
}
// A runtime that stops frees every handle itself: a kept one is forgotten, not freed.
TEST_F(ScriptWrapperCallScopeTest, AKeptHandleIsForgottenWhenTheObjectsForgetTheirWrappers)
{
    FakeWrapper wrapper;
    WrappedThing* thing = MakeWrapped(wrapper);
    {
        ScriptWrapperCallScope hold(wrapper.Get());
        thing->SetScriptWrapper(nullptr);
        Object::ForgetAllScriptWrappers();
    }
    EXPECT_TRUE(s_Freed.empty());
    Object::DestroyPersistentAware(thing);
    EXPECT_TRUE(s_Freed.empty());
}
} // namespace
