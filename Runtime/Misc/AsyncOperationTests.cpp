/*
 * Checks how an asynchronous operation hands its completion to a waiter and to the script side,
 * and which objects a level load destroys. The callbacks append text to one shared list, so a test
 * compares calls, their order and their number in a single assertion. The fixture creates the
 * operation and a context object before each test and lets them go afterwards. A test must
 * therefore leave either one reference to the operation or none.
 */
#include "Runtime/Misc/AsyncOperation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/TagManager/TagManager.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/RectTransformTestFixture.h"

namespace
{
std::vector<std::string> s_Calls;

// Reports its own destruction through a flag the fixture owns, so a test can still ask about it
// once the object is gone. The flag must outlive the operation.
class TestOperation : public AsyncOperation
{
public:
    TestOperation(MemLabelId label, bool* destroyed) : AsyncOperation(label), m_Destroyed(destroyed) {}
    ~TestOperation() override { *m_Destroyed = true; }
    bool IsDone() const override { return done; }
    float GetProgress() const override { return done ? 1.0f : 0.5f; }
    bool done = false;

private:
    bool* m_Destroyed;
};

void Resume(Object* context, void* userData)
{
    // The suffix for a null context makes the entry differ from the expected text, so a resume
    // without its object fails the comparison.
    s_Calls.push_back(std::string("resume:") + static_cast<const char*>(userData) + (context != nullptr ? "" : " without context"));
}
void ReleaseRecord(void* userData)
{
    s_Calls.push_back(std::string("release:") + static_cast<const char*>(userData));
}
void ScriptCompletion(ScriptingObjectPtr)
{
    s_Calls.push_back("script");
}

class AsyncOperationTest : public RectTransformTest
{
protected:
    void SetUp() override
    {
        RectTransformTest::SetUp();
        s_Calls.clear();
        SetAsyncOperationScriptCompletion(&ScriptCompletion);
        m_Operation = NewAsyncOperation<TestOperation>(kMemBaseObject, &m_Destroyed);
        m_Context = NewObject<TagManager>();
        m_ContextID = m_Context->GetInstanceID();
    }
    void TearDown() override
    {
        // A test that already dropped the last reference must not release again. Otherwise this
        // release has to be the last one, which the next line checks; a leaked reference fails
        // there.
        if (!m_Destroyed)
            m_Operation->Release();
        EXPECT_TRUE(m_Destroyed);
        // Looked up by ID because a test may have destroyed the context, which would leave
        // m_Context dangling.
        Object::DestroyPersistentAware(Object::IDToPointer(m_ContextID));
        SetAsyncOperationScriptCompletion(nullptr);
        RectTransformTest::TearDown();
    }
    static ScriptingObjectPtr FakeWrapper()
    {
        // The address of a static serves as a distinct non-null wrapper; ScriptCompletion ignores
        // its argument.
        static int wrapper;
        return reinterpret_cast<ScriptingObjectPtr>(&wrapper);
    }

    bool m_Destroyed = false;
    TestOperation* m_Operation = nullptr;
    Object* m_Context = nullptr;
    int32_t m_ContextID = 0;
};
} // namespace

TEST_F(AsyncOperationTest, CompletionReachesTheWaiterAndTheScriptOnce)
{
    m_Operation->SetCompletionCallback(&Resume, m_Context, const_cast<char*>("a"), &ReleaseRecord);
    m_Operation->BindScriptWrapper(FakeWrapper());
    m_Operation->InvokeCompletionEvent();
    // The second call must add nothing: the waiter, its release and the script completion have
    // each been used up by the first.
    m_Operation->InvokeCompletionEvent();
    EXPECT_EQ((std::vector<std::string>{"resume:a", "release:a", "script"}), s_Calls);
    EXPECT_FALSE(m_Operation->HasCompletionCallback());

    // The base answers priority 0 and activation allowed, and keeps neither setting.
    m_Operation->SetPriority(7);
    m_Operation->SetAllowSceneActivation(false);
    EXPECT_EQ(0, m_Operation->GetPriority());
    EXPECT_TRUE(m_Operation->GetAllowSceneActivation());
}

TEST_F(AsyncOperationTest, ADeadContextSkipsTheWaiterButNotItsRelease)
{
    m_Operation->SetCompletionCallback(&Resume, m_Context, const_cast<char*>("b"), &ReleaseRecord);
    // The context dies after registration, so the operation has to notice this at completion time.
    // Only the release may run, because the user data still needs freeing.
    Object::DestroyPersistentAware(m_Context);
    m_Operation->InvokeCompletionEvent();
    EXPECT_EQ((std::vector<std::string>{"release:b"}), s_Calls);

    // Without a release callback the waiter is called alone; nothing is called twice.
    s_Calls.clear();
    m_Operation->SetCompletionCallback(&Resume, nullptr, const_cast<char*>("c"), nullptr);
    m_Operation->InvokeCompletionEvent();
    EXPECT_TRUE(s_Calls.empty()) << "no context object: the waiter is not called";
    m_Operation->InvokeCompletionEvent();
    EXPECT_TRUE(s_Calls.empty());
}

TEST_F(AsyncOperationTest, CancellingRunsOnlyTheRelease)
{
    // Cancelling with nothing registered is allowed and records nothing.
    m_Operation->CancelCompletionCallback();
    EXPECT_TRUE(s_Calls.empty());
    m_Operation->SetCompletionCallback(&Resume, m_Context, const_cast<char*>("d"), &ReleaseRecord);
    m_Operation->CancelCompletionCallback();
    m_Operation->InvokeCompletionEvent();
    EXPECT_EQ((std::vector<std::string>{"release:d"}), s_Calls);
}

TEST_F(AsyncOperationTest, AnOperationIsYieldedOnceAndFreedWithItsLastReference)
{
    LogCapture log;
    EXPECT_TRUE(WaitForAsyncOperation(*m_Operation, &Resume, m_Context, const_cast<char*>("first"), &ReleaseRecord));
    // The fixture's reference plus one taken by the successful wait gives 2. The refused second
    // wait below must leave the count there.
    EXPECT_EQ(2, m_Operation->GetReferenceCount());
    EXPECT_FALSE(WaitForAsyncOperation(*m_Operation, &Resume, m_Context, const_cast<char*>("second"), &ReleaseRecord));
    EXPECT_TRUE(log.Contains("This asynchronous operation is already being yielded from another coroutine. An asynchronous operation can "
                             "only be yielded once."));
    EXPECT_EQ(2, m_Operation->GetReferenceCount());
    m_Operation->done = true;
    m_Operation->InvokeCompletionEvent();
    EXPECT_EQ((std::vector<std::string>{"resume:first", "release:first"}), s_Calls);
    // A finished operation resumes the next frame and is not touched.
    EXPECT_FALSE(WaitForAsyncOperation(*m_Operation, &Resume, m_Context, const_cast<char*>("late"), &ReleaseRecord));
    EXPECT_FALSE(m_Operation->HasCompletionCallback());

    // Completion did not give back the reference of the wait, so two releases are needed: 2 to 1
    // keeps the object alive, 1 to 0 destroys it.
    m_Operation->Release();
    EXPECT_FALSE(m_Destroyed);
    m_Operation->Release();
    EXPECT_TRUE(m_Destroyed);
}

TEST_F(AsyncOperationTest, LevelLoadDestroysSceneObjectsButKeepsMarkedOnes)
{
    {
        // The inner scope ends this capture before the second one starts, so the error count below
        // covers just the load with objects in it.
        LogCapture log;
        DestroySceneObjectsForLevelLoad();
        EXPECT_EQ(0u, log.ConsoleText().find("UnloadTime: "));
    }
    GameObject* root = CreateGameObjectWithComponents("root", "Transform", nullptr);
    GameObject* child = CreateGameObjectWithComponents("child", "Transform", nullptr);
    static_cast<Transform*>(child->GetComponentAt(0))->SetParent(static_cast<Transform*>(root->GetComponentAt(0)));
    GameObject* kept = CreateGameObjectWithComponentsActivation("kept", true, 4, "Transform", nullptr);
    // The IDs are taken before the load, since root and child can't be dereferenced after it.
    const int32_t ids[] = {root->GetInstanceID(), child->GetInstanceID(), kept->GetInstanceID()};
    LogCapture log;
    DestroySceneObjectsForLevelLoad();
    EXPECT_EQ(nullptr, Object::IDToPointer(ids[0]));
    EXPECT_EQ(nullptr, Object::IDToPointer(ids[1]));
    EXPECT_EQ(kept, Object::IDToPointer(ids[2]));
    EXPECT_EQ(0, log.CountOfType(kLogTypeError));
    // This object survived the load, so the test has to remove it itself.
    DestroyObjectImmediate(kept);
}
