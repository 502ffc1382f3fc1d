#include "Runtime/BaseClasses/GameObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/EngineMessage.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
std::vector<std::string> s_Events;

// Records its callbacks as "<game object name>:<event>".
class RecordingComponent : public Nuvro::Component
{
public:
    RecordingComponent(MemLabelId label, int creationMode) : Nuvro::Component(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void OnLoaded(int loadMode) override
    {
        if (GetGameObject() != nullptr)
            s_Events.push_back(std::string(GetName()) + ":loaded" + std::to_string(loadMode) + (InPass() ? " during pass" : ""));
    }
    void OnDeactivate(int operation) override
    {
        s_Events.push_back(std::string(GetName()) + ":deactivate" + std::to_string(operation));
        if (std::function<void()> action = onDeactivate)
            action();
    }
    uint32_t GetSupportedMessagesMask() const override { return mask; }
    void SupportedMessagesChanged(uint32_t newMask) override { s_Events.push_back(std::string(GetName()) + ":mask" + std::to_string(newMask)); }

    bool InPass() const
    {
        for (GameObject* gameObject = GetGameObject(); gameObject != nullptr;)
        {
            if (gameObject->GetActivationState() != 0)
                return true;
            Transform* parent = static_cast<Transform*>(gameObject->GetComponentAt(0))->GetParent();
            gameObject = parent != nullptr ? parent->GetGameObject() : nullptr;
        }
        return false;
    }

    std::function<void()> onDeactivate;
    std::function<void()> onMessage;
    uint32_t mask = 0;
};

void RecordMessage(Object* receiver, int32_t messageIndex, const void*)
{
    auto* component = static_cast<RecordingComponent*>(receiver);
    s_Events.push_back(std::string(MessageDispatchTable::GetMessage(messageIndex)->name) + "@" + std::to_string(component->GetInstanceID()));
    // A copy: the handler may destroy the component that holds it.
    if (std::function<void()> action = component->onMessage)
        action();
}

class GameObjectActivationTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        RegisterObjectClass({&RecordingComponent::s_Type, Nuvro::Component::GetTypeStatic(), "RecordingComponent", "", "Core", 100900,
                             sizeof(RecordingComponent), &ProduceObjectOfType<RecordingComponent>});
    }
    void RegisterHandlers() override
    {
        MessageDispatchTable& table = GetMessageDispatchTable();
        table.RegisterHandler(&RecordingComponent::s_Type, GetLayersChangedMessage(), &RecordMessage, nullptr);
        table.RegisterHandler(&RecordingComponent::s_Type, GetDidRemoveComponentMessage(), &RecordMessage, nullptr);
    }
    void SetUp() override
    {
        GameObjectTest::SetUp();
        s_Events.clear();
    }
};

TEST_F(GameObjectActivationTest, ActivationWakesChildrenFirstAndOnlyAfterTheWholeWalk)
{
    GameObject* parent = MakeGameObject("parent");
    GameObject* child = MakeGameObject("child", TransformOf(parent));
    GameObject* grandchild = MakeGameObject("grandchild", TransformOf(child));
    child->SetActive(true);
    grandchild->SetActive(true);
    Add<RecordingComponent>(parent);
    Add<RecordingComponent>(child);
    Add<RecordingComponent>(grandchild);
    s_Events.clear();

    EXPECT_FALSE(child->IsActiveInHierarchy());
    parent->SetActive(true);

    EXPECT_EQ(s_Events, (std::vector<std::string>{"grandchild:loaded8", "child:loaded8", "parent:loaded8"}));
    EXPECT_TRUE(grandchild->IsActiveInHierarchy());
    EXPECT_TRUE(parent->IsInActiveList() && child->IsInActiveList() && grandchild->IsInActiveList());
}

TEST_F(GameObjectActivationTest, DeactivationSkipsChildrenThatWereAlreadyInactive)
{
    GameObject* parent = MakeGameObject("parent");
    GameObject* activeChild = MakeGameObject("active", TransformOf(parent));
    GameObject* inactiveChild = MakeGameObject("inactive", TransformOf(parent));
    activeChild->SetActive(true);
    parent->SetActive(true);
    Add<RecordingComponent>(parent);
    Add<RecordingComponent>(activeChild);
    Add<RecordingComponent>(inactiveChild);
    s_Events.clear();

    parent->SetActive(false);

    EXPECT_EQ(s_Events, (std::vector<std::string>{"active:deactivate0", "parent:deactivate0"}));
    EXPECT_FALSE(activeChild->IsActiveInHierarchy());
    EXPECT_TRUE(activeChild->IsActive());
    EXPECT_FALSE(parent->IsInActiveList() || activeChild->IsInActiveList() || inactiveChild->IsInActiveList());
}

TEST_F(GameObjectActivationTest, ReactivatingFromInsideADeactivationIsRefused)
{
    GameObject* gameObject = MakeGameObject("object");
    gameObject->SetActive(true);
    RecordingComponent* component = Add<RecordingComponent>(gameObject);
    component->onDeactivate = [gameObject] { gameObject->SetActive(true); };

    LogCapture capture;
    gameObject->SetActive(false);

    EXPECT_EQ(capture.Count("GameObject is already being activated or deactivated."), 1);
    ASSERT_EQ(capture.Records().size(), 1u);
    EXPECT_EQ(capture.Records()[0].instanceID, gameObject->GetInstanceID());
    EXPECT_FALSE(gameObject->IsActiveInHierarchy());
    EXPECT_EQ(gameObject->GetActivationState(), 0u);
}

// Records what it is told as "<event>:<game object name>"; a refusal also records how many
// messages had gone out by then, since a log listener is code the observer may need to
// stop before it runs.
class RecordingWalkObserver final : public GameObject::ActivationWalkObserver
{
public:
    explicit RecordingWalkObserver(const LogCapture& capture) : m_Capture(capture) {}
    void Enter(GameObject& gameObject) override { s_Events.push_back(std::string("enter:") + gameObject.GetName()); }
    void Leave(GameObject& gameObject) override { s_Events.push_back(std::string("leave:") + gameObject.GetName()); }
    void Refused(GameObject& gameObject) override
    {
        s_Events.push_back(std::string("refused:") + gameObject.GetName() + " after " + std::to_string(m_Capture.Records().size()) + " messages");
    }

private:
    const LogCapture& m_Capture;
};

// parent -> {first, second}; second's deactivation starts a pass of parent, still in its
// own, with a second observer.
TEST_F(GameObjectActivationTest, AWalkObserverHearsEachGameObjectAroundItsChildrenAndItsComponentsAndARefusalBeforeItsMessage)
{
    GameObject* parent = MakeGameObject("parent");
    GameObject* first = MakeGameObject("first", TransformOf(parent));
    GameObject* second = MakeGameObject("second", TransformOf(parent));
    first->SetActive(true);
    second->SetActive(true);
    parent->SetActive(true);
    Add<RecordingComponent>(parent);
    Add<RecordingComponent>(first);
    LogCapture capture;
    RecordingWalkObserver observer(capture);
    RecordingWalkObserver nested(capture);
    Add<RecordingComponent>(second)->onDeactivate = [&] { parent->RunActivationPass(kDefaultDeactivate, &nested); };
    s_Events.clear();

    parent->Deactivate(kDefaultDeactivate, &observer);

    EXPECT_EQ(s_Events, (std::vector<std::string>{"enter:parent", "enter:first", "first:deactivate0", "leave:first", "enter:second",
                                                  "second:deactivate0", "refused:parent after 0 messages", "leave:second",
                                                  "parent:deactivate0", "leave:parent"}));
    EXPECT_EQ(capture.Count("GameObject is already being activated or deactivated."), 1);
}

// Destruction skips its searches for busy or doomed game objects on these two answers, so
// a wrong "no" would let a hierarchy be freed under a running pass or a destroy under way.
TEST_F(GameObjectActivationTest, PassAndBeingDestroyedQueriesFollowTheStates)
{
    GameObject* parent = MakeGameObject("parent");
    GameObject* child = MakeGameObject("child", TransformOf(parent));
    child->SetActive(true);
    parent->SetActive(true);
    RecordingComponent* component = Add<RecordingComponent>(child);
    bool passSeenInside = false;
    component->onDeactivate = [&] { passSeenInside = GameObject::IsActivationPassRunning(); };
    EXPECT_FALSE(GameObject::IsActivationPassRunning());
    parent->SetActive(false);
    EXPECT_TRUE(passSeenInside);
    EXPECT_FALSE(GameObject::IsActivationPassRunning());

    EXPECT_FALSE(GameObject::IsAnyBeingDestroyed());
    child->MarkBeingDestroyed();
    child->WillDestroyGameObject();
    EXPECT_TRUE(GameObject::IsAnyBeingDestroyed());
    // A pass over the marked game object clears its states, the mark with them.
    parent->SetActive(true);
    EXPECT_EQ(child->GetActivationState(), 0u);
    EXPECT_FALSE(GameObject::IsAnyBeingDestroyed());
    child->WillDestroyGameObject();
    EXPECT_TRUE(GameObject::IsAnyBeingDestroyed());
    DestroyGameObject(child);
    EXPECT_FALSE(GameObject::IsAnyBeingDestroyed());
}

TEST_F(GameObjectActivationTest, AnObjectBeingDestroyedCannotBeActivated)
{
    GameObject* gameObject = MakeGameObject("object");
    gameObject->WillDestroyGameObject();
    LogCapture capture;
    gameObject->SetActive(true);
    EXPECT_EQ(capture.Count("GameObjects can not be made active when they are being destroyed."), 1);
    EXPECT_FALSE(gameObject->IsActive());
}

TEST_F(GameObjectActivationTest, AGameObjectOfAnAssetIsNeverActiveInHierarchy)
{
    GameObject* gameObject = MakeGameObject("asset");
    gameObject->SetPersistent(true);
    gameObject->SetActive(true);
    EXPECT_TRUE(gameObject->IsActive());
    EXPECT_FALSE(gameObject->IsActiveInHierarchy());
    gameObject->SetPersistent(false);
}

TEST_F(GameObjectActivationTest, ComputedStateFollowsTheParents)
{
    GameObject* parent = MakeGameObject("parent");
    GameObject* child = MakeGameObject("child", TransformOf(parent));
    child->SetActive(true);
    EXPECT_FALSE(child->ComputeActiveInHierarchy());
    parent->SetActive(true);
    EXPECT_TRUE(child->ComputeActiveInHierarchy());
    EXPECT_TRUE(child->IsActiveInHierarchy());
}

TEST_F(GameObjectActivationTest, ActiveListsKeepTaggedAndUntaggedObjectsApart)
{
    GameObject* untagged = MakeGameObject("untagged");
    GameObject* tagged = MakeGameObject("tagged");
    tagged->SetTagInternal(5);
    untagged->SetActive(true);
    tagged->SetActive(true);
    ActiveGameObjectLists* lists = GetActiveGameObjectLists();
    ASSERT_NE(lists, nullptr);
    EXPECT_EQ(lists->tagged.size(), 1u);
    EXPECT_EQ(lists->tagged.first()->GetData(), tagged);
    EXPECT_EQ(lists->untagged.first()->GetData(), untagged);

    // A changed tag moves the object only at its next membership refresh.
    untagged->SetTagInternal(7);
    EXPECT_EQ(lists->untagged.size(), 1u);
    untagged->OnLoaded(kDefaultAwakeFromLoad);
    EXPECT_EQ(lists->tagged.size(), 2u);
    EXPECT_TRUE(lists->untagged.empty());
}

TEST_F(GameObjectActivationTest, LayersOutsideZeroToThirtyOneAreRefused)
{
    GameObject* gameObject = MakeGameObject("object");
    RecordingComponent* component = Add<RecordingComponent>(gameObject);
    const std::string layersChanged = "OnLayersChanged@" + std::to_string(component->GetInstanceID());
    struct Case
    {
        uint32_t layer;
        bool accepted;
    };
    for (const Case& test : {Case{0, true}, Case{31, true}, Case{32, false}, Case{0xFFFFFFFFu, false}})
    {
        SCOPED_TRACE(test.layer);
        gameObject->SetLayer(3);
        s_Events.clear();
        LogCapture capture;
        gameObject->SetLayer(test.layer);
        EXPECT_EQ(gameObject->GetLayer(), test.accepted ? test.layer : 3u);
        EXPECT_EQ(capture.Count("A game object can only be in one layer. The layer needs to be in the range [0...31]"), test.accepted ? 0 : 1);
        EXPECT_EQ(s_Events, test.accepted ? std::vector<std::string>{layersChanged} : std::vector<std::string>{});
    }
}

TEST_F(GameObjectActivationTest, AHandlerThatDestroysItsGameObjectEndsTheDelivery)
{
    GameObject* gameObject = MakeGameObject("object");
    gameObject->SetActive(true);
    RecordingComponent* first = Add<RecordingComponent>(gameObject);
    Add<RecordingComponent>(gameObject);
    const int32_t firstID = first->GetInstanceID();
    first->onMessage = [gameObject] { DestroyGameObject(gameObject); };
    s_Events.clear();

    gameObject->SetLayer(1);

    // Only the first handler ran; nothing of the freed object was read afterwards.
    EXPECT_EQ(s_Events, (std::vector<std::string>{"OnLayersChanged@" + std::to_string(firstID), "object:deactivate2", "object:deactivate2"}));
    EXPECT_EQ(Object::IDToPointer(firstID), nullptr);
}

TEST_F(GameObjectActivationTest, AHandlerThatRemovesALaterComponentIsSafe)
{
    GameObject* gameObject = MakeGameObject("object");
    RecordingComponent* first = Add<RecordingComponent>(gameObject);
    RecordingComponent* second = Add<RecordingComponent>(gameObject);
    first->onMessage = [gameObject] { gameObject->RemoveComponentAt(2); };
    s_Events.clear();

    gameObject->SetLayer(2);

    EXPECT_EQ(s_Events, (std::vector<std::string>{"OnLayersChanged@" + std::to_string(first->GetInstanceID()),
                                                  "OnDidRemoveComponent@" + std::to_string(first->GetInstanceID())}));
    EXPECT_EQ(second->GetGameObject(), nullptr);
    EXPECT_EQ(gameObject->GetComponentCount(), 2u);
    Object::DestroyPersistentAware(second);
}

TEST_F(GameObjectActivationTest, SendingDuringAwakeWarnsButStillDelivers)
{
    GameObject* gameObject = MakeGameObject("object");
    Add<RecordingComponent>(gameObject);
    s_Events.clear();
    const uint32_t previous = SetExecutionRestrictions(kDisableSendMessage);
    LogCapture capture;
    gameObject->SetLayer(4);
    SetExecutionRestrictions(previous);
    EXPECT_EQ(capture.Count("SendMessage cannot be called during Awake, CheckConsistency, or OnValidate"), 1);
    EXPECT_EQ(s_Events.size(), 1u);
}

TEST_F(GameObjectActivationTest, TheMessageMaskIsTheUnionOfTheComponentsMasks)
{
    GameObject* gameObject = MakeGameObject("object");
    RecordingComponent* a = NewObject<RecordingComponent>();
    a->mask = 1;
    RecordingComponent* b = NewObject<RecordingComponent>();
    b->mask = 4;
    gameObject->AppendComponent(a);
    gameObject->AppendComponent(b);
    EXPECT_EQ(gameObject->GetSupportedMessagesMask(), 5u);
    EXPECT_EQ(std::count(s_Events.begin(), s_Events.end(), "object:mask5"), 2);

    gameObject->WillDestroyGameObject();
    gameObject->UpdateSupportedMessages();
    EXPECT_EQ(gameObject->GetSupportedMessagesMask(), 0u);
}

TEST_F(GameObjectActivationTest, ComponentQueriesUseTheTypeRanges)
{
    GameObject* gameObject = MakeGameObject("object");
    RecordingComponent* component = Add<RecordingComponent>(gameObject);
    EXPECT_EQ(gameObject->QueryComponentByType(Nuvro::Component::GetTypeStatic()), TransformOf(gameObject));
    EXPECT_EQ(gameObject->QueryComponentExactType(Nuvro::Component::GetTypeStatic()), nullptr);
    EXPECT_EQ(gameObject->QueryComponentExactType(RecordingComponent::GetTypeStatic()), component);
    EXPECT_EQ(gameObject->GetComponentIndex(component), 1);
    EXPECT_EQ(gameObject->QueryComponent<Behaviour>(), nullptr);
}

TEST_F(GameObjectActivationTest, ComponentNamesFollowTheirGameObject)
{
    RecordingComponent* component = NewObject<RecordingComponent>();
    EXPECT_STREQ(component->GetName(), "RecordingComponent");
    component->SetName("ignored");
    EXPECT_STREQ(component->GetName(), "RecordingComponent");

    GameObject* gameObject = MakeGameObject("owner");
    gameObject->AppendComponent(component);
    EXPECT_STREQ(component->GetName(), "owner");
    component->SetName("renamed");
    EXPECT_STREQ(gameObject->GetName(), "renamed");
}

TEST_F(GameObjectActivationTest, ConsistencyCheckAppendsAnUnlistedComponentAtTheEnd)
{
    GameObject* gameObject = MakeGameObject("object");
    RecordingComponent* listed = Add<RecordingComponent>(gameObject);
    RecordingComponent* stray = NewObject<RecordingComponent>();
    stray->SetGameObjectInternal(gameObject);

    LogCapture capture;
    listed->CheckConsistency();
    EXPECT_EQ(capture.Records().size(), 0u);
    stray->CheckConsistency();
    EXPECT_EQ(capture.Count("CheckConsistency: GameObject does not reference component RecordingComponent. Fixing."), 1);
    EXPECT_EQ(capture.Records()[0].instanceID, gameObject->GetInstanceID());
    EXPECT_EQ(gameObject->GetComponentIndex(stray), 2);
}

TEST_F(GameObjectActivationTest, SetEnabledOnAPlainComponentOnlyWarns)
{
    RecordingComponent* component = NewObject<RecordingComponent>();
    LogCapture capture;
    component->SetEnabled(false);
    component->SetEnabled(false);
    EXPECT_EQ(capture.Count("Component of class 'RecordingComponent' does not support SetEnabled calls. Do not call SetEnabled on this class."), 2);
    EXPECT_TRUE(component->GetEnabled());
    Object::DestroyPersistentAware(component);
}
} // namespace
