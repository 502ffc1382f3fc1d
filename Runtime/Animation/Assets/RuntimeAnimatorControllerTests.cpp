/*
 * Tests the controller base class through a small derived class whose clip list the tests set
 * directly. Message and dependant callbacks write to a shared observer, together with the number
 * of users linked at that moment, which makes the order of the destruction steps visible. Other
 * tests cover the missing factory and the rebuilding of clip links.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Animation/Assets/RuntimeAnimatorController.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"

namespace
{
// A controller playing a fixed list of clips.
class ListedClipsController : public RuntimeAnimatorController
{
public:
    ListedClipsController(MemLabelId label, int creationMode) : RuntimeAnimatorController(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    // The only pure virtual function of the base; RegisterClipUsers takes its clips from here.
    dynamic_array<int32_t> GetAnimationClipsCopy() const override { return m_Clips; }

    dynamic_array<int32_t> m_Clips;
};
TypeRecord ListedClipsController::s_Type;

// Holds the events in order of arrival. The user list is that of the controller under test, and a
// test must set it before an event can arrive.
struct ControllerObserver
{
    std::vector<std::string> events;
    UserList* users = nullptr;
};
// The callbacks are plain functions, so they find the current fixture's observer here. It is set
// only between SetUp and TearDown.
ControllerObserver* s_Observer = nullptr;

void RecordControllerMessage(Object*, int32_t, const void*)
{
    // The count is taken inside the callback because the list is emptied soon afterwards.
    s_Observer->events.push_back("modified, users " + std::to_string(s_Observer->users->size()));
}

void RecordControllerDependant(void*, int reason)
{
    s_Observer->events.push_back("dependant " + std::to_string(reason) + ", users " + std::to_string(s_Observer->users->size()));
}

class RuntimeAnimatorControllerTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        RegisterAnimationClipClasses();
        RegisterRuntimeAnimatorControllerClass();
        // Registered after its base and, unlike it, with a factory, so NewObject can create it.
        RegisterObjectClass({&ListedClipsController::s_Type, RuntimeAnimatorController::GetTypeStatic(), "ListedClipsController", "", "Animation", 100093,
                             sizeof(ListedClipsController), &ProduceObjectOfType<ListedClipsController>});
    }
    void RegisterHandlers() override
    {
        GetMessageDispatchTable().RegisterHandler(Transform::GetTypeStatic(), GetDidModifyAnimatorControllerMessage(), &RecordControllerMessage, nullptr);
    }
    void SetUp() override
    {
        GameObjectTest::SetUp();
        s_Observer = &m_Observer;
    }
    void TearDown() override
    {
        // Cleared before the base fixture is torn down, so the pointer does not outlast the
        // observer it names.
        s_Observer = nullptr;
        GameObjectTest::TearDown();
    }
    ControllerObserver m_Observer;
};
} // namespace

TEST_F(RuntimeAnimatorControllerTest, TheBaseIsAbstract)
{
    const TypeRecord* type = RuntimeAnimatorController::GetTypeStatic();
    EXPECT_EQ(93, type->persistentTypeID);
    // The class was registered with a null factory, so producing one gives null.
    EXPECT_EQ(nullptr, Object::Produce(type, type, 0, kMemBaseObject, kCreateObjectDefault));
}

TEST_F(RuntimeAnimatorControllerTest, DestructionTellsTheUsersBeforeTheLinksGo)
{
    ListedClipsController* controller = NewObject<ListedClipsController>();
    AnimationClip* clip = NewObject<AnimationClip>();
    controller->m_Clips.push_back(clip->GetInstanceID());
    controller->RegisterClipUsers();
    UserListNode user(TransformOf(MakeGameObject("animator")));
    // Connects the node straight to the controller's user list, which then holds one user.
    user.SetTarget(&controller->GetUsers());
    m_Observer.users = &controller->GetUsers();
    kolvex::DependantLink link;
    // The null is the context handed to the callback, which ignores it and uses the shared
    // observer.
    link.Assign(&controller->GetDependants(), nullptr, &RecordControllerDependant);

    Object::DestroyPersistentAware(controller);

    // The message arrives while the user is still linked, so it records 1. The dependant is told
    // after the user links are cleared, so it records 0.
    EXPECT_EQ((std::vector<std::string>{"modified, users 1", "dependant 1, users 0"}), m_Observer.events);
    EXPECT_FALSE(user.IsConnected());
    EXPECT_TRUE(link.IsIdle());
    EXPECT_EQ(0u, clip->GetUserList().size()) << "the controller no longer uses the clip";
}

TEST_F(RuntimeAnimatorControllerTest, RegisterClipUsersLinksLoadedClipsAndSkipsTheOthers)
{
    ListedClipsController* controller = NewObject<ListedClipsController>();
    AnimationClip* first = NewObject<AnimationClip>();
    AnimationClip* second = NewObject<AnimationClip>();
    // Of the five entries, 987654 and 0 resolve to nothing. The other three give three links: two
    // for the first clip, which is listed twice, and one for the second.
    controller->m_Clips = {first->GetInstanceID(), 987654, second->GetInstanceID(), first->GetInstanceID(), 0};

    controller->RegisterClipUsers();
    EXPECT_EQ(3u, controller->GetClipLinks().size());
    EXPECT_EQ(2u, first->GetUserList().size());
    EXPECT_EQ(1u, second->GetUserList().size());

    // Rebuilding replaces the links rather than adding to them.
    controller->m_Clips = {second->GetInstanceID()};
    // The first clip drops from two links to none, and the second keeps one link instead of
    // gaining another.
    controller->RegisterClipUsers();
    EXPECT_EQ(1u, controller->GetClipLinks().size());
    EXPECT_EQ(0u, first->GetUserList().size());
    EXPECT_EQ(1u, second->GetUserList().size());
    Object::DestroyPersistentAware(controller);
    // Destroying the controller also removes its link from the clip's side, while the clip lives
    // on.
    EXPECT_EQ(0u, second->GetUserList().size());
}
