/*
 * Tests the group's clamping, broadcasts, combined alpha and stored form. The fixture records the
 * name of each object whose transform hears the group message, so tests can check who was told and
 * in what order. Inherited alphas are read from the canvas render list after a frame has run,
 * which also covers the path from a broadcast to the renderers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/UI/UITestFixture.h"
#include "Runtime/Serialization/StreamTransfer.h"

using namespace UI;

namespace
{
// At namespace scope because the handler's lambda captures nothing and so cannot reach the
// fixture.
std::vector<std::string> s_GroupMessages;

class CanvasGroupTest : public UITest
{
protected:
    // Records "OnCanvasGroupChanged" at every transform, so a test can see who heard it.
    void RegisterHandlers() override
    {
        GetMessageDispatchTable().RegisterHandler(Transform::GetTypeStatic(), GetCanvasGroupChangedMessage(),
                                                  [](Object* receiver, int32_t, const void*) {
                                                      // The cast holds because the handler is registered
                                                      // for the Transform type.
                                                      s_GroupMessages.push_back(static_cast<Transform*>(receiver)->GetGameObjectName());
                                                  },
                                                  nullptr);
    }
    void SetUp() override
    {
        UITest::SetUp();
        // Cleared after the base set-up, so that nothing recorded before a test's own steps
        // counts.
        s_GroupMessages.clear();
    }
    CanvasGroup* AddGroup(GameObject* gameObject, float alpha)
    {
        CanvasGroup* group = Add<CanvasGroup>(gameObject);
        group->SetAlpha(alpha);
        return group;
    }
    float InheritedAlpha(CanvasRenderer* renderer)
    {
        // The frame has to run first, as the handle and its entry are read from what it leaves
        // behind.
        RunCanvasFrame();
        if (!renderer->GetMainHandle().IsAttached())
            return -1.0f;
        const CanvasRenderList& list = *renderer->GetMainHandle().list;
        return list.entries[renderer->GetMainHandle().entryIndex].inheritedAlpha;
    }
};

TEST_F(CanvasGroupTest, AlphaIsClampedAndAnUnchangedValueSendsNothing)
{
    GameObject* gameObject = MakeUIObject("group");
    gameObject->Activate();
    CanvasGroup* group = Add<CanvasGroup>(gameObject);
    struct Case
    {
        float set;
        float expected;
        bool broadcast;
    };
    // The cases build on each other, starting from the default 1: 1.5 clamps to the 1 already
    // held, -0.2 moves it to 0, 0 changes nothing and 0.25 moves it again. The object has no
    // children, so one broadcast is one message.
    for (const Case& c : {Case{1.5f, 1.0f, false}, Case{-0.2f, 0.0f, true}, Case{0.0f, 0.0f, false}, Case{0.25f, 0.25f, true}})
    {
        s_GroupMessages.clear();
        group->SetAlpha(c.set);
        EXPECT_EQ(c.expected, group->GetAlpha()) << c.set;
        EXPECT_EQ(c.broadcast ? 1u : 0u, s_GroupMessages.size()) << c.set;
    }
}

TEST_F(CanvasGroupTest, GroupsMultiplyUnlessOneIgnoresItsParents)
{
    Canvas* canvas = MakeCanvas("canvas");
    GameObject* upper = MakeUIObject("upper", canvas->GetGameObject());
    GameObject* lower = MakeUIObject("lower", upper);
    upper->Activate();
    lower->Activate();
    AddGroup(upper, 0.5f);
    CanvasGroup* lowerGroup = AddGroup(lower, 0.5f);
    CanvasRenderer* renderer = MakeRenderer("renderer", lower);
    // 0.5 * 0.5; both factors and the product are exact in binary, so plain equality works.
    EXPECT_EQ(0.25f, InheritedAlpha(renderer));

    lowerGroup->SetIgnoreParentGroupsInternal(true);
    // The setter only stores the flag, so the broadcast has to be sent by hand.
    lowerGroup->BroadcastChanged();
    EXPECT_EQ(0.5f, InheritedAlpha(renderer));

    // A disabled group does not count, and disabling it makes the renderers recompute.
    lowerGroup->SetIgnoreParentGroupsInternal(false);
    lowerGroup->SetEnabled(false);
    // The lower group drops out and the upper one's 0.5 remains.
    EXPECT_EQ(0.5f, InheritedAlpha(renderer));
    EXPECT_EQ(0.5f, GetCanvasGroupAlpha(renderer->GetTransform(), nullptr, 1.0f));
}

TEST_F(CanvasGroupTest, ChangesOnAnInactiveObjectWaitForItsActivation)
{
    GameObject* gameObject = MakeUIObject("group");
    MakeUIObject("child", gameObject);
    CanvasGroup* group = Add<CanvasGroup>(gameObject);
    group->SetAlpha(0.3f);
    EXPECT_EQ(0.3f, group->GetAlpha());
    EXPECT_TRUE(s_GroupMessages.empty());
    gameObject->Activate();
    // Both the load and joining the manager broadcast through the subtree, parent first.
    ASSERT_GE(s_GroupMessages.size(), 2u);
    // Only the first broadcast's two names are compared, since later ones append the same names
    // again.
    EXPECT_EQ((std::vector<std::string>{"group", "child"}), std::vector<std::string>(s_GroupMessages.begin(), s_GroupMessages.begin() + 2));
}

TEST_F(CanvasGroupTest, TheStoredFormRoundTrips)
{
    GameObject* gameObject = MakeUIObject("group");
    CanvasGroup* saved = AddGroup(gameObject, 0.75f);
    saved->SetIgnoreParentGroupsInternal(true);
    StreamWriteTransfer writer;
    saved->WriteToStream(writer);
    EXPECT_EQ(0u, writer.GetData().size() % 4) << "aligned to 4";
    StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size());
    CanvasGroup* loaded = NewObject<CanvasGroup>();
    loaded->ReadFromStream(reader);
    EXPECT_FALSE(reader.HasFailed());
    // Unlike the default 1, so the value must have come from the stream; the same goes for the
    // ignore flag.
    EXPECT_EQ(0.75f, loaded->GetAlpha());
    EXPECT_TRUE(loaded->GetInteractable());
    EXPECT_TRUE(loaded->GetIgnoreParentGroups());
    // It was made without a game object that would own it, so the test destroys it itself.
    Object::DestroyPersistentAware(loaded);
}
} // namespace
