/*
 * Exercises the script-facing transform calls on real transforms built by the base fixture.
 * TransformBindingsTest installs a raiser that records errors as text and returns, so a test can
 * check both the error and the fallback result. TransformCallsTest adds a recorder for the
 * children-changed message and covers sibling order, parenting, rotation and path search.
 */
#include "Runtime/Transform/TransformBindings.h"

#include <gtest/gtest.h>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Transform/RectTransformTestFixture.h"
#include "Runtime/Transform/TransformRegistration.h"

namespace
{
// Lives outside the fixture because the raiser is a plain function pointer and its lambda can
// capture nothing.
std::vector<std::string> s_Raised;

class TransformBindingsTest : public RectTransformTest
{
protected:
    void SetUp() override
    {
        RectTransformTest::SetUp();
        // Shared by all tests in the process, so leftovers from an earlier one are dropped here.
        s_Raised.clear();
        TransformBindings::SetExceptionRaiser([](const char* nameSpace, const char* name, const char* message) {
            s_Raised.push_back(std::string(nameSpace) + "." + name + ": " + message);
        });
    }
    void TearDown() override
    {
        // The raiser is global too; resetting it keeps later tests from recording into this list.
        TransformBindings::SetExceptionRaiser(nullptr);
        RectTransformTest::TearDown();
    }
};
} // namespace

TEST_F(TransformBindingsTest, GetChildOutOfRangeRaisesTheScriptException)
{
    Transform* root = Make<Transform>("root");
    Transform* first = Make<Transform>("first", root);
    Transform* second = Make<Transform>("second", root);
    // With two children the valid indexes are 0 and 1, so 2 and -1 test both sides of the range. A
    // childless transform rejects even 0, and a null self raises a different exception.
    const struct
    {
        Transform* self;
        int index;
        Transform* expected;
        const char* raised;
    } cases[] = {
        {root, 0, first, nullptr},
        {root, 1, second, nullptr},
        {root, 2, nullptr, "NuvroEngine.NuvroException: Transform child out of bounds"},
        {root, -1, nullptr, "NuvroEngine.NuvroException: Transform child out of bounds"},
        {first, 0, nullptr, "NuvroEngine.NuvroException: Transform child out of bounds"},
        {nullptr, 0, nullptr, "System.NullReferenceException: "},
    };
    for (const auto& c : cases)
    {
        s_Raised.clear();
        LogCapture capture;
        EXPECT_EQ(c.expected, TransformBindings::GetChild(c.self, c.index)) << c.index;
        // Comparing whole lists also catches a second error raised by the same call.
        EXPECT_EQ(c.raised != nullptr ? std::vector<std::string>{c.raised} : std::vector<std::string>{}, s_Raised) << c.index;
        // The script caller hears of it only through the exception.
        EXPECT_TRUE(capture.Records().empty()) << c.index;
    }
}

TEST_F(TransformBindingsTest, WithoutARaiserTheExceptionIsLogged)
{
    Transform* root = Make<Transform>("root");
    // Replaces the recorder that SetUp installed, so Raise takes its logging branch.
    TransformBindings::SetExceptionRaiser(nullptr);
    {
        LogCapture capture;
        EXPECT_EQ(nullptr, TransformBindings::GetChild(root, 5));
        // The logged line starts with the namespace, which the counted text leaves out.
        EXPECT_EQ(1, capture.Count("NuvroException: Transform child out of bounds"));
    }
}

namespace
{
class TransformCallsTest : public TransformBindingsTest
{
protected:
    void RegisterTestHandlers(MessageDispatchTable& table) override
    {
        // Routes the message to the fixture's Record, so tests can read it back through
        // Messages().
        table.RegisterHandler(Transform::GetTypeStatic(), GetTransformChildrenChangedMessage(), &Record, nullptr);
    }
    // Lists the children in sibling order, which lets a test compare a whole arrangement at once.
    static std::vector<std::string> Names(Transform* parent)
    {
        std::vector<std::string> names;
        for (size_t i = 0; i < parent->GetChildCount(); ++i)
            names.push_back(parent->GetChild(int(i))->GetGameObjectName());
        return names;
    }
};
} // namespace

TEST_F(TransformCallsTest, SiblingIndexMovesWithinTheParentAndSendsOnlyOnAChange)
{
    // Rows start from the order a, b, c. Moving a to -1, to 3 (the sibling count) or to the
    // largest int puts it last. Moving b to 1, where it already is, sends nothing, and neither
    // does moving the root, which has no siblings.
    const struct
    {
        const char* moved;
        int index;
        std::vector<std::string> order;
        bool sent;
    } cases[] = {
        {"a", -1, {"b", "c", "a"}, true},
        {"a", 3, {"b", "c", "a"}, true},
        {"a", 2147483647, {"b", "c", "a"}, true},
        {"c", 0, {"c", "a", "b"}, true},
        {"b", 1, {"a", "b", "c"}, false},
        {"root", 5, {"a", "b", "c"}, false},
    };
    for (const auto& c : cases)
    {
        Transform* root = Make<Transform>("root");
        Transform* named[] = {Make<Transform>("a", root), Make<Transform>("b", root), Make<Transform>("c", root)};
        // The letter selects the array slot: 'c' - 'a' is 2, the third child.
        Transform* moved = std::string(c.moved) == "root" ? root : named[c.moved[0] - 'a'];
        // Building the hierarchy may itself send messages, so the record is emptied just before
        // the call under test.
        Messages().clear();
        TransformBindings::SetSiblingIndex(moved, c.index);
        EXPECT_EQ(c.order, Names(root)) << c.moved << " to " << c.index;
        EXPECT_EQ(c.sent ? std::vector<std::string>{"OnTransformChildrenChanged@root"} : std::vector<std::string>{}, Messages()) << c.moved << " to " << c.index;
    }
    Transform* root = Make<Transform>("lone");
    // A transform without a parent reports index 0, and no error is involved.
    EXPECT_EQ(0, TransformBindings::GetSiblingIndex(root));
}

TEST_F(TransformCallsTest, FirstAndLastSiblingAreTheEndsOfTheChildren)
{
    Transform* root = Make<Transform>("root");
    Transform* a = Make<Transform>("a", root);
    Make<Transform>("b", root);
    Transform* c = Make<Transform>("c", root);
    // The order goes from a, b, c to b, c, a, and then to c, b, a once c moves first. That leaves
    // a at index 2.
    TransformBindings::SetAsLastSibling(a);
    EXPECT_EQ((std::vector<std::string>{"b", "c", "a"}), Names(root));
    TransformBindings::SetAsFirstSibling(c);
    EXPECT_EQ((std::vector<std::string>{"c", "b", "a"}), Names(root));
    EXPECT_EQ(2, TransformBindings::GetSiblingIndex(a));
}

TEST_F(TransformCallsTest, AMissingSelfRaisesAnEmptyNullReferenceAndWritesNoSlot)
{
    // Sixteen floats, because the matrix call gets this slot as well. The sevens are markers that
    // would show an unwanted write.
    float slot[16] = {7.0f, 7.0f, 7.0f, 7.0f};
    const float in[3] = {1.0f, 2.0f, 3.0f};
    TransformBindings::GetPosition(nullptr, slot);
    TransformBindings::SetPosition(nullptr, in);
    TransformBindings::GetLocalToWorldMatrix(nullptr, slot);
    TransformBindings::TransformPoint(nullptr, in, slot);
    EXPECT_EQ(nullptr, TransformBindings::GetParent(nullptr));
    // The parent is null too, yet the self error alone is expected, which fixes the order of the
    // two checks. The path call below does the same with a null path.
    EXPECT_FALSE(TransformBindings::IsChildOf(nullptr, nullptr));
    EXPECT_EQ(nullptr, TransformBindings::FindRelativeTransformWithPath(nullptr, nullptr, false));
    // Seven calls were made, so seven equal errors are expected, each with nothing after the
    // colon.
    EXPECT_EQ(std::vector<std::string>(7, "System.NullReferenceException: "), s_Raised);
    EXPECT_EQ(7.0f, slot[0]);
}

TEST_F(TransformCallsTest, ParentingRefusesLoopsSilentlyAndAMissingParentMakesARoot)
{
    Transform* root = Make<Transform>("root");
    Transform* child = Make<Transform>("child", root);
    Transform* grandchild = Make<Transform>("grandchild", child);
    {
        LogCapture capture;
        // Both requests would close a loop: child under its own descendant, then child under
        // itself. The engine refuses them without logging, and the hierarchy checked below is
        // unchanged.
        TransformBindings::SetParent(child, grandchild, true);
        TransformBindings::SetParent(child, child, true);
        EXPECT_TRUE(capture.Records().empty());
    }
    EXPECT_EQ(root, TransformBindings::GetParent(child));
    EXPECT_EQ(root, TransformBindings::GetRoot(grandchild));
    EXPECT_TRUE(TransformBindings::IsChildOf(grandchild, root));
    // A transform counts as a child of itself, while the relation does not hold from root down to
    // child.
    EXPECT_TRUE(TransformBindings::IsChildOf(child, child));
    EXPECT_FALSE(TransformBindings::IsChildOf(root, child));
    EXPECT_FALSE(TransformBindings::IsChildOf(child, nullptr));
    // The refused SetParent calls raised nothing; the one error comes from the null parent given
    // to IsChildOf.
    EXPECT_EQ((std::vector<std::string>{"System.ArgumentNullException: parent"}), s_Raised);

    // The bindings hand a parent whose engine object is gone over as null.
    TransformBindings::SetParent(child, nullptr, true);
    EXPECT_EQ(nullptr, TransformBindings::GetParent(child));
    // The grandchild moves along with child, so its root is now child, and the old root has no
    // children left.
    EXPECT_EQ(child, TransformBindings::GetRoot(grandchild));
    EXPECT_EQ(0, TransformBindings::GetChildCount(root));
}

TEST_F(TransformCallsTest, SetParentKeepsTheWorldPoseOrTheLocalValues)
{
    Transform* moved = Make<Transform>("moved");
    Transform* parent = Make<Transform>("parent");
    const float at[3] = {1.0f, 2.0f, 3.0f};
    const float parentAt[3] = {10.0f, 0.0f, 0.0f};
    TransformBindings::SetPosition(moved, at);
    TransformBindings::SetPosition(parent, parentAt);
    float local[3];
    // Keeping the world position 1, 2, 3 under a parent at x = 10 needs a local x of 1 - 10 = -9.
    TransformBindings::SetParent(moved, parent, true);
    TransformBindings::GetLocalPosition(moved, local);
    EXPECT_EQ((std::vector<float>{-9.0f, 2.0f, 3.0f}), std::vector<float>(local, local + 3));
    // Now the local values are kept instead. Without a parent they are also the world position, so
    // x becomes -9 in the world.
    TransformBindings::SetParent(moved, nullptr, false);
    float world[3];
    TransformBindings::GetPosition(moved, world);
    EXPECT_EQ((std::vector<float>{-9.0f, 2.0f, 3.0f}), std::vector<float>(world, world + 3));
}

TEST_F(TransformCallsTest, DetachChildrenMakesEveryChildARoot)
{
    Transform* root = Make<Transform>("root");
    Transform* a = Make<Transform>("a", root);
    Transform* b = Make<Transform>("b", root);
    // Checked from both sides: the parent's count drops to 0 and both children lose their parent.
    TransformBindings::DetachChildren(root);
    EXPECT_EQ(0, TransformBindings::GetChildCount(root));
    EXPECT_EQ(nullptr, a->GetParent());
    EXPECT_EQ(nullptr, b->GetParent());
}

TEST_F(TransformCallsTest, LookAtTurnsZTowardsThePointOrLeavesTheRotation)
{
    Transform* looker = Make<Transform>("looker");
    // A turn of 45 degrees about y: the sine and cosine of 22.5 degrees in y and w. Starting away
    // from identity shows whether the first LookAt resets the rotation.
    const float turned[4] = {0.0f, 0.38268343f, 0.0f, 0.92387953f};
    TransformBindings::SetRotation(looker, turned);
    const float here[3] = {0.0f, 0.0f, 0.0f};
    const float up[3] = {0.0f, 1.0f, 0.0f};
    float rotation[4];
    // The looker sits at the origin, so the target is its own position and gives no direction; the
    // rotation has to stay.
    TransformBindings::LookAt(looker, here, up);
    TransformBindings::GetRotation(looker, rotation);
    EXPECT_NEAR(0.38268343f, rotation[1], 1e-6f);

    // Up parallel to the direction: the shortest turn of z onto it.
    const float above[3] = {0.0f, 5.0f, 0.0f};
    TransformBindings::LookAt(looker, above, up);
    float forward[3];
    const float z[3] = {0.0f, 0.0f, 1.0f};
    // Turning the local z axis into world space gives the facing direction, which is easier to
    // check than a quaternion. Here it should be straight up, 0, 1, 0.
    TransformBindings::TransformDirection(looker, z, forward);
    EXPECT_NEAR(0.0f, forward[0], 1e-5f);
    EXPECT_NEAR(1.0f, forward[1], 1e-5f);
    EXPECT_NEAR(0.0f, forward[2], 1e-5f);

    const float ahead[3] = {3.0f, 0.0f, 0.0f};
    // Up is no longer parallel to the direction, so this takes the ordinary case. The target at x
    // = 3 gives the unit direction 1, 0, 0.
    TransformBindings::LookAt(looker, ahead, up);
    TransformBindings::TransformDirection(looker, z, forward);
    EXPECT_NEAR(1.0f, forward[0], 1e-5f);
    EXPECT_NEAR(0.0f, forward[1], 1e-5f);
}

TEST_F(TransformCallsTest, PathsFindRelativeTransforms)
{
    Transform* root = Make<Transform>("root");
    Transform* child = Make<Transform>("child", root);
    Transform* leaf = Make<Transform>("leaf", child);
    // An empty path gives the starting transform, a slash steps down through names, and ".." steps
    // up to the parent.
    EXPECT_EQ(root, TransformBindings::FindRelativeTransformWithPath(root, "", false));
    EXPECT_EQ(leaf, TransformBindings::FindRelativeTransformWithPath(root, "child/leaf", false));
    EXPECT_EQ(child, TransformBindings::FindRelativeTransformWithPath(leaf, "..", false));
    EXPECT_EQ(nullptr, TransformBindings::FindRelativeTransformWithPath(root, "missing", false));
    // An unknown name is an ordinary null result without an error; the null path below is what
    // raises.
    EXPECT_TRUE(s_Raised.empty());
    EXPECT_EQ(nullptr, TransformBindings::FindRelativeTransformWithPath(root, nullptr, false));
    EXPECT_EQ((std::vector<std::string>{"System.ArgumentNullException: path"}), s_Raised);
}
