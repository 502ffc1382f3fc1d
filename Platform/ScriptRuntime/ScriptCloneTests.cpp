/*
 * Checks that a member-wise clone is shallow but correctly counted: the copy refers to the same
 * objects as its source and holds a reference of its own to them. The tests compare reference
 * counts before and after, then drop the source and the copy in turn and watch the destroyed-node
 * and live-object counts. Cycles, inherited fields, strings, arrays and boxed structs are covered,
 * as is the call through the reflected method record.
 */
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntimeTestClasses.h"

using namespace ScriptRuntime;
using namespace TestScripts;

namespace
{
Ref<Node> NewCloneTestNode(int32_t value)
{
    Ref<Node> node = New<Node>();
    node->m_Value = value;
    return node;
}
}

TEST_F(ScriptRuntimeTest, AMemberwiseCopyHoldsEveryFieldOnceMoreAndOutlivesTheSource)
{
    Ref<Holder> source = New<Holder>();
    source->m_Pair.node = NewCloneTestNode(1);
    source->m_Pair.number = 7;
    source->m_Nodes = NewArray<Ref<Node>>(2);
    (*source->m_Nodes)[0] = NewCloneTestNode(2);
    source->m_Name = System::String::New("bag");
    // Read before the clone, so the later checks ask for exactly one more reference than there
    // was, whatever the base count is.
    const uint32_t pairNodeCount = source->m_Pair.node->RefCount();
    const uint32_t nodesCount = source->m_Nodes->RefCount();

    Ref<Holder> copy = MemberwiseClone(source.Get());
    ASSERT_NE(nullptr, copy.Get());
    EXPECT_NE(source.Get(), copy.Get());
    EXPECT_EQ(ClassOf<Holder>(), GetObjectClass(copy.Get()));
    EXPECT_EQ(source->m_Pair.node.Get(), copy->m_Pair.node.Get());  // shallow: the same objects
    EXPECT_EQ(7, copy->m_Pair.number);
    EXPECT_EQ(source->m_Nodes.Get(), copy->m_Nodes.Get());
    EXPECT_EQ(source->m_Name.Get(), copy->m_Name.Get());
    EXPECT_EQ(pairNodeCount + 1, copy->m_Pair.node->RefCount());
    EXPECT_EQ(nodesCount + 1, copy->m_Nodes->RefCount());

    // With the source gone, the copy's own references are all that keep the two nodes, the array
    // and the name alive. A missed count would show here as a node destroyed too early.
    source = nullptr;
    EXPECT_EQ(0, Node::s_Destroyed);
    EXPECT_EQ(1, copy->m_Pair.node->m_Value);
    EXPECT_EQ(2, (*copy->m_Nodes)[0]->m_Value);
    EXPECT_EQ("bag", copy->m_Name->ToUtf8());
    // The two nodes are the pair's and the array's single element. A reference counted once too
    // often would leave something alive and fail one of these checks.
    copy = nullptr;
    EXPECT_EQ(2, Node::s_Destroyed);
    EXPECT_EQ(0u, Live());
}

TEST_F(ScriptRuntimeTest, AMemberwiseCopyOfACycleMemberIsCollectedWithIt)
{
    {
        // The node points to itself, and its copy's m_Next points to the original, not to the
        // copy. Setting m_Other closes a loop through both.
        Ref<Node> ring = NewCloneTestNode(1);
        ring->m_Next = ring;
        Ref<Node> copy = MemberwiseClone(ring.Get());
        EXPECT_EQ(ring.Get(), copy->m_Next.Get());
        ring->m_Other = copy;  // the copy is part of the cycle now
    }
    // The locals are gone, but the two nodes still hold each other, so reference counting alone
    // cannot free them.
    CollectGarbage();
    EXPECT_EQ(2, Node::s_Destroyed);
    EXPECT_EQ(0u, Live());
}

TEST_F(ScriptRuntimeTest, MemberwiseCopiesOfEveryKindOfObject)
{
    // Base class fields come along with the class's own.
    Ref<Light> light = New<Light>();
    // A native address must come through unchanged; nothing is counted for it.
    int native = 0;
    light->m_CachedPtr = &native;
    light->m_Range = 4.5f;
    Ref<Light> lightCopy = MemberwiseClone(light.Get());
    EXPECT_EQ(&native, lightCopy->m_CachedPtr);
    EXPECT_EQ(4.5f, lightCopy->m_Range);

    // Strings and arrays are copied whole, an array's references counted.
    Ref<System::String> text = System::String::New("seven chars");
    Ref<System::String> textCopy = MemberwiseClone(text.Get());
    EXPECT_NE(text.Get(), textCopy.Get());
    EXPECT_EQ(u"seven chars", textCopy->View());
    Ref<Array<Ref<Node>>> nodes = NewArray<Ref<Node>>(3);
    (*nodes)[2] = NewCloneTestNode(9);
    Ref<Array<Ref<Node>>> nodesCopy = MemberwiseClone(nodes.Get());
    EXPECT_EQ(3, nodesCopy->Length());
    // Only the last element was set, so this shows that a null element stays null.
    EXPECT_EQ(nullptr, (*nodesCopy)[0].Get());
    EXPECT_EQ((*nodes)[2].Get(), (*nodesCopy)[2].Get());
    nodes = nullptr;
    EXPECT_EQ(9, (*nodesCopy)[2]->m_Value);
    Ref<Array<int32_t>> numbers = NewArray<int32_t>(2);
    (*numbers)[1] = -4;
    // The cloned array is a temporary that lives until the end of this statement, long enough to
    // be indexed.
    EXPECT_EQ(-4, (*MemberwiseClone(numbers.Get()))[1]);

    // A boxed struct keeps its value and holds its reference once more.
    Pair pair{NewCloneTestNode(5), 3};
    Ref<Object> boxed(Box(ClassOf<Pair>(), &pair));
    Ref<Object> boxedCopy = MemberwiseClone(boxed.Get());
    EXPECT_EQ(ClassOf<Pair>(), GetObjectClass(boxedCopy.Get()));
    auto* copiedPair = static_cast<Pair*>(Unbox(boxedCopy.Get()));
    EXPECT_EQ(pair.node.Get(), copiedPair->node.Get());
    EXPECT_EQ(3, copiedPair->number);
    EXPECT_EQ(3u, pair.node->RefCount());  // the local, the box, the copy

    EXPECT_EQ("System.NullReferenceException", ScriptExceptionRaisedBy([] { MemberwiseCloneObject(nullptr); }));
}

TEST_F(ScriptRuntimeTest, TheRootObjectsCopyIsCalledThroughItsMethodRecord)
{
    const Method* clone = FindMethod(ClassOf<Object>(), "MemberwiseClone", 0);
    ASSERT_NE(nullptr, clone);
    // The method is registered with family access, yet Invoke below runs it from outside the
    // class.
    EXPECT_EQ(kMethodFamily, clone->flags & kMethodAccessMask);
    Ref<Node> node = NewCloneTestNode(6);
    Object* exception = nullptr;
    Ref<Object> copy(Invoke(clone, node.Get(), nullptr, &exception));
    EXPECT_EQ(nullptr, exception);
    // An assertion rather than an expectation, because the cast on the next line is valid only if
    // the copy really is a Node.
    ASSERT_EQ(ClassOf<Node>(), GetObjectClass(copy.Get()));
    EXPECT_EQ(6, static_cast<Node*>(copy.Get())->m_Value);
}
