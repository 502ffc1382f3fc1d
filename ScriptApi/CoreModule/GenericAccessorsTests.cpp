// The generic forms over the members that take a type: the cast and as-cast of their
// results, arrays converted to arrays of the type argument, and the list helpers'
// bounds.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "PlatformBindings/Core/CoreBindings.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NoAllocHelpers.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace GenericAccessorTests
{
using ObjectPtr = ScriptRuntime::Object*;
using ObjectRef = ScriptRuntime::Ref<ScriptRuntime::Object>;

// What the engine's calls answer in each case.
ObjectRef s_Answer;
// Names of the types the generic forms passed down, in call order, whatever became of the result
// afterwards.
std::vector<std::string> s_AskedTypes;

// Serves both Load and LoadAll. It returns a raw pointer without a reference of its own, so
// s_Answer has to keep the object alive while the caller uses it.
ObjectPtr AnswerLoad(ObjectPtr, ObjectPtr type)
{
    s_AskedTypes.push_back(ScriptRuntime::ClassFromTypeObject(type)->name);
    return s_Answer.Get();
}
ObjectRef AnswerAdd(ObjectPtr, ObjectPtr type)
{
    s_AskedTypes.push_back(ScriptRuntime::ClassFromTypeObject(type)->name);
    return s_Answer;
}
// Points the handle at itself just to make the cached pointer not null. There is no engine object
// behind it, so these tests can only use members whose calls are replaced in SetUp.
void BindGameObject(ObjectPtr self, ObjectPtr)
{
    static_cast<NuvroEngine::Object*>(self)->m_CachedPtr = self;
}
} // namespace GenericAccessorTests

namespace
{
using namespace GenericAccessorTests;
using NuvroEngine::GameObject;
using NuvroEngine::Resources;
using NuvroEngine::Transform;
using ScriptRuntime::Ref;

class GenericAccessorsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Generic accessor tests");
        ScriptRuntime::AddInternalCall("NuvroEngine.Resources::Load", &AnswerLoad);
        ScriptRuntime::AddInternalCall("NuvroEngine.Resources::LoadAll", &AnswerLoad);
        ScriptRuntime::AddInternalCall("NuvroEngine.GameObject::Internal_AddComponentWithType", &AnswerAdd);
        ScriptRuntime::AddInternalCall("NuvroEngine.GameObject::Internal_CreateGameObject", &BindGameObject);
        s_AskedTypes.clear();
    }
    void TearDown() override
    {
        // The static answer is let go while the runtime still exists, since it refers to an object
        // of that runtime.
        s_Answer = nullptr;
        ScriptRuntime::Shutdown();
    }
};

TEST_F(GenericAccessorsTest, CastFormsRaiseForAnotherClassAndTheAddFormGivesNull)
{
    Ref<GameObject> gameObject = ScriptRuntime::New<GameObject>();
    Ref<Transform> transform = ScriptRuntime::New<Transform>();
    struct Case
    {
        ObjectRef answer;
        const char* raised;
        bool found;
    };
    // Each answer is loaded as a GameObject: null passes through as null, a GameObject is
    // returned, and a Transform raises. In the raising case the assignment to `loaded` is never
    // reached, which is why found is false there.
    const Case cases[] = {
        {nullptr, "", false},
        {ObjectRef(gameObject.Get()), "", true},
        {ObjectRef(transform.Get()), "System.InvalidCastException", false},
    };
    for (const Case& test : cases)
    {
        s_Answer = test.answer;
        // Declared inside the loop so that a result from an earlier case cannot count as found in
        // a later one.
        Ref<GameObject> loaded;
        EXPECT_EQ(test.raised, ScriptRuntime::ScriptExceptionRaisedBy([&] { loaded = Resources::Load<GameObject>(System::String::New("a")); }));
        EXPECT_EQ(test.found, loaded.Get() != nullptr);
    }

    // The same Transform is now the answer to both AddComponent forms. Load raised for a wrong
    // class, but AddComponent<T> uses AsCast, so asking for NovaBehaviour yields null and no
    // exception.
    s_Answer = ObjectRef(transform.Get());
    EXPECT_EQ(transform.Get(), gameObject->AddComponent<Transform>().Get());
    EXPECT_EQ(nullptr, gameObject->AddComponent<NuvroEngine::NovaBehaviour>().Get()) << "a component of another class gives null";
    // Three loads and two adds make five entries. The requested type is recorded even where the
    // result failed its cast, and creating the game object adds no entry.
    EXPECT_EQ((std::vector<std::string>{"GameObject", "GameObject", "GameObject", "Transform", "NovaBehaviour"}), s_AskedTypes);
}

TEST_F(GenericAccessorsTest, LoadAllGivesAnArrayOfItsTypeArgument)
{
    // The source array is typed by the base class Object while its elements are GameObjects, so
    // returning it unchanged would give the wrong element type.
    Ref<ScriptRuntime::Array<Ref<NuvroEngine::Object>>> found = ScriptRuntime::NewArray<Ref<NuvroEngine::Object>>(2);
    (*found.Get())[0] = ScriptRuntime::New<GameObject>();
    (*found.Get())[1] = ScriptRuntime::New<GameObject>();
    s_Answer = ObjectRef(found.Get());
    Ref<ScriptRuntime::Array<Ref<GameObject>>> typed = Resources::LoadAll<GameObject>(System::String::New("Prefabs"));
    ASSERT_NE(nullptr, typed.Get());
    // The conversion builds a second array but copies only the references: the arrays differ,
    // while element 1 is the same object in both.
    EXPECT_NE(static_cast<ScriptRuntime::Object*>(found.Get()), static_cast<ScriptRuntime::Object*>(typed.Get()));
    EXPECT_EQ(ScriptRuntime::ClassOf<GameObject>(), ScriptRuntime::GetObjectClass(typed.Get())->elementClass);
    ASSERT_EQ(2, typed->Length());
    EXPECT_EQ(static_cast<ScriptRuntime::Object*>((*found.Get())[1].Get()), static_cast<ScriptRuntime::Object*>((*typed.Get())[1].Get()));

    (*found.Get())[1] = ScriptRuntime::New<Transform>();
    // One element of another class is enough to fail the whole conversion; the matching element 0
    // does not lead to a partial array.
    EXPECT_EQ("System.InvalidCastException", ScriptRuntime::ScriptExceptionRaisedBy([&] { Resources::LoadAll<GameObject>(System::String::New("Prefabs")); }));
    s_Answer = nullptr;
    // A null answer stays null and is not turned into an empty array, so callers have to tell the
    // two apart.
    EXPECT_EQ(nullptr, Resources::LoadAll<GameObject>(System::String::New("Prefabs")).Get());
}

class NoAllocHelpersTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, and the core bindings are registered on top of it.
        // Unlike the fixture above, no call is replaced here.
        ScriptHostTest::SetUp();
        RegisterCoreBindingsInternalCalls();
    }
};

TEST_F(NoAllocHelpersTest, ResizeListAcceptsSizesUpToTheCapacity)
{
    using NuvroEngine::NoAllocHelpers;
    using IntList = System::Collections::Generic::List<int32_t>;
    Ref<IntList> list = ScriptRuntime::New<IntList>();
    // Set before the first Add so that the limit under test is a known 4 and not whatever growth
    // the list would choose.
    list->set_Capacity(4);
    list->Add(7);
    struct Case
    {
        int32_t size;
        const char* raised;
        int32_t count;
    };
    // The cases share one list and run in order, so each starts from the count the previous one
    // left. Size 4 fills the capacity, 5 and -1 are refused and leave the count at 4, the second 4
    // shows the list still works after the refusals, and 1 and 0 shrink it.
    const Case cases[] = {
        {4, "", 4}, {5, "System.ArgumentException", 4}, {-1, "System.ArgumentException", 4}, {4, "", 4}, {1, "", 1}, {0, "", 0},
    };
    for (const Case& test : cases)
    {
        EXPECT_EQ(test.raised, ScriptRuntime::ScriptExceptionRaisedBy([&] { NoAllocHelpers::ResizeList(list.Get(), test.size); })) << test.size;
        EXPECT_EQ(test.count, list->Count()) << test.size;
    }
    // The helpers treat a null list differently: resizing raises ArgumentNullException, even for
    // size 0, while ListLength reports 0.
    EXPECT_EQ("System.ArgumentNullException", ScriptRuntime::ScriptExceptionRaisedBy([&] { NoAllocHelpers::ResizeList<int32_t>(nullptr, 0); }));
    EXPECT_EQ(0, NoAllocHelpers::ListLength<int32_t>(nullptr));

    // Where ResizeList refuses a size above the capacity, PrepareList grows the list: 6 exceeds
    // the 4 set above, and count and capacity both become 6. Element 0 once held 7 and now reads
    // 0, so old contents do not show through.
    NoAllocHelpers::PrepareList(list.Get(), 6);
    EXPECT_EQ(6, list->Count());
    EXPECT_EQ(6, list->Capacity());
    EXPECT_EQ(0, (*list.Get())[0]) << "prepared lists start cleared";
}
} // namespace
