/*
 * Exercises the script runtime's heap: object layout, counted references, handles, cycle
 * collection, finalisers, and stopping and restarting the runtime. The registration blocks come
 * first, because they tell the runtime which slots of each test class hold references. The tests
 * then build small graphs, mostly through MakeNode, drop references in a chosen order and compare
 * RefCount(), Live() and Node::s_Destroyed with counts worked out by hand. Counting frees an
 * object at its last release, while cycles wait for CollectGarbage, so where a test places that
 * call is part of what it checks. Tests that replace the hooks put the previous ones back at their
 * end.
 */
#include <barrier>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntimeTestClasses.h"

using namespace ScriptRuntime;
using namespace TestScripts;

// The collector learns of references inside an object from its registered fields or its traverse
// function. A Ref that neither of them shows would hide any cycle that runs through it.
NUVRO_SCRIPT_CLASS(Node, Object, "Tests.dll", "Tests", "Node")
{
    c.Field("m_Next", &Node::m_Next);
    c.Field("m_Value", &Node::m_Value);
    c.Field("m_Other", &Node::m_Other);
}

NUVRO_SCRIPT_CLASS(EngineObject, Object, "Tests.dll", "Tests", "EngineObject")
{
    // Marks instances as wrappers of a native object: comparing a reference to one with null also
    // looks at m_CachedPtr, where a plain Node is null only when the reference itself is empty.
    c.Kind(kKindEngineObjectWrapper);
    c.Field("m_CachedPtr", &EngineObject::m_CachedPtr);
}

NUVRO_SCRIPT_CLASS(Light, EngineObject, "Tests.dll", "Tests", "Light")
{
    // Light sets no kind of its own, yet its references still compare as a wrapper's do, so the
    // kind carries over from the base class named in the registration.
    c.Field("m_Range", &Light::m_Range);
}

namespace TestScripts
{
// A wrapper that asks the null test of itself while it dies, its last reference released.
class DyingProbe : public EngineObject
{
public:
    ~DyingProbe() override { s_ReadNull = IsNullOrDestroyed(this) ? 1 : 0; }
    static inline int s_ReadNull = -1;
};
} // namespace TestScripts

NUVRO_SCRIPT_CLASS(DyingProbe, EngineObject, "Tests.dll", "Tests", "DyingProbe") {}

// With the struct registered, a class that has a Pair field needs to register only that field; the
// Ref inside it is then found through the struct's own description.
NUVRO_SCRIPT_STRUCT(Pair, "Tests.dll", "Tests", "Pair")
{
    c.Field("node", &Pair::node);
    c.Field("number", &Pair::number);
}

NUVRO_SCRIPT_CLASS(Holder, Object, "Tests.dll", "Tests", "Holder")
{
    c.Field("m_Pair", &Holder::m_Pair);
    c.Field("m_Nodes", &Holder::m_Nodes);
    c.Field("m_Name", &Holder::m_Name);
    // A static lies in no instance, so it is registered apart. It acts as a root: what s_Root
    // refers to survives a collection and is reached by LivenessFromStatics.
    c.StaticField("s_Root", &Holder::s_Root);
}

namespace TestScripts
{
// Classes for the check that every Ref inside an instance is a slot the collector sees.
class Hidden : public Object
{
public:
    Ref<Node> m_Shown;
    Ref<Node> m_Hidden;  // not registered
};

// The int32_t comes first and the Ref is aligned to 8, so node is 8 bytes into the struct. As the
// first member of HiddenInStruct the struct starts at 16, which puts the Ref at offset 24 of the
// object.
struct LooseHolder
{
    int32_t number;
    Ref<Node> node;
};

class HiddenInStruct : public Object
{
public:
    LooseHolder m_Loose;  // a struct the runtime does not know
};

// Shows its references in three ways: one by registration, one by a direct visit in the traverse
// function, and those of the delegate by passing the visitor on to it.
class ShownByTraverse : public Object
{
public:
    Ref<Node> m_Registered;
    Ref<Node> m_Traversed;
    Delegate<void()> m_Callback;
};

class MakesNodes : public Object
{
public:
    Ref<Node> m_Made = New<Node>();  // built while this object is
};
}

NUVRO_SCRIPT_CLASS(Hidden, Object, "Tests.dll", "Tests", "Hidden")
{
    c.Field("m_Shown", &Hidden::m_Shown);
}

NUVRO_SCRIPT_CLASS(HiddenInStruct, Object, "Tests.dll", "Tests", "HiddenInStruct") {}

// Hands the visitor the address of the slot, not the object in it; the cast relies on a Ref being
// laid out as a single object pointer. m_Registered is left out because its registration already
// shows it. A Ref added to the class must go either here or into the registration.
static void TraverseShownByTraverse(Object* object, ReferenceVisitor& visitor)
{
    ShownByTraverse* self = static_cast<ShownByTraverse*>(object);
    visitor.Visit(reinterpret_cast<Object**>(&self->m_Traversed));
    self->m_Callback.VisitReferences(visitor);
}

NUVRO_SCRIPT_CLASS(ShownByTraverse, Object, "Tests.dll", "Tests", "ShownByTraverse")
{
    c.Field("m_Registered", &ShownByTraverse::m_Registered);
    c.Traverse(&TraverseShownByTraverse);
}

namespace TestScripts
{
// Finalisers that record what they see, the derived one first; it also takes a reference
// to its object, keeps one, or raises, as the test asks.
class FinalizedBase : public Object
{
public:
    // Runs while the object is still whole: m_Held must not have been cleared yet, and the
    // recorded text tells which of the two was seen.
    static void Finalize(Object* object)
    {
        auto* self = static_cast<FinalizedBase*>(object);
        s_Heard.push_back(self->m_Held.Get() != nullptr ? "base sees its field" : "base sees its field cleared");
    }
    Ref<Object> m_Held;
    static inline std::vector<std::string> s_Heard;
};

class FinalizedDerived : public FinalizedBase
{
public:
    enum Mode : int32_t
    {
        kRecord,
        kTakeAndDrop,
        kKeep,
        kRaise,
        kSuppressed,
    };
    // Does not call the base finaliser. Each class registers its own and the runtime runs them in
    // turn, derived first, and the base one still runs when this one raises.
    static void Finalize(Object* object)
    {
        auto* self = static_cast<FinalizedDerived*>(object);
        s_Heard.push_back("derived");
        if (self->m_Mode == kTakeAndDrop)
        {
            // The count rises from nothing and falls back within this block. That second fall must
            // not start another destruction, which would show as a second "derived" in s_Heard.
            Ref<Object> again(object);
        }
        else if (self->m_Mode == kKeep)
            s_Kept = Ref<Object>(object);
        else if (self->m_Mode == kRaise)
            RaiseCorlibException("System", "InvalidOperationException", "finaliser failed");
    }
    int32_t m_Mode;
    static inline Ref<Object> s_Kept;
};
}

NUVRO_SCRIPT_CLASS(FinalizedBase, Object, "Tests.dll", "Tests", "FinalizedBase")
{
    c.Field("m_Held", &FinalizedBase::m_Held);
    c.Finalizer(&FinalizedBase::Finalize);
}
NUVRO_SCRIPT_CLASS(FinalizedDerived, FinalizedBase, "Tests.dll", "Tests", "FinalizedDerived")
{
    c.Finalizer(&FinalizedDerived::Finalize);
}

NUVRO_SCRIPT_CLASS(MakesNodes, Object, "Tests.dll", "Tests", "MakesNodes")
{
    c.Field("m_Made", &MakesNodes::m_Made);
}

namespace
{
// The caller gets the only reference, with a count of 1, so a temporary from MakeNode that is
// stored nowhere dies at the end of its statement.
Ref<Node> MakeNode(int32_t value)
{
    Ref<Node> node = New<Node>();
    node->m_Value = value;
    return node;
}
}

TEST_F(ScriptRuntimeTest, ObjectLayoutIsFixed)
{
    // The header fills the first 16 bytes. The 8-byte m_CachedPtr follows at 16, and the first
    // field of a class derived from EngineObject therefore starts at 24.
    EXPECT_EQ(16u, sizeof(Object));
    EXPECT_EQ(16, FindField(ClassOf<EngineObject>(), "m_CachedPtr")->offset);
    EXPECT_EQ(24, FindField(ClassOf<Light>(), "m_Range")->offset);

    Ref<Array<int32_t>> numbers = NewArray<int32_t>(3);
    (*numbers)[2] = 7;
    // Array elements start at byte 32, after the 64-bit length at 24. Element 2 of an int32_t
    // array is at 32 + 2 * 4 = 40.
    EXPECT_EQ(7, *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(numbers.Get()) + 32 + 2 * 4));
    EXPECT_EQ(3, *reinterpret_cast<int64_t*>(reinterpret_cast<char*>(numbers.Get()) + 24));

    // Three UTF-8 bytes become two UTF-16 units, since C3 A9 encodes one character. The units
    // start at byte 20, so the one at index 1 is at byte 22.
    Ref<System::String> text = System::String::New("h\xC3\xA9");
    EXPECT_EQ(2, text->Length());
    EXPECT_EQ(u'\u00E9', reinterpret_cast<char16_t*>(reinterpret_cast<char*>(text.Get()) + 20)[1]);

    int32_t value = 42;
    Ref<Object> boxed(Box(ClassOf<int32_t>(), &value));
    // A boxed value lies directly after the 16-byte header.
    EXPECT_EQ(42, *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(boxed.Get()) + 16));
    EXPECT_EQ(ClassOf<int32_t>(), GetObjectClass(boxed.Get()));
}

TEST_F(ScriptRuntimeTest, RefCountsCopiesAndFreesWithTheLastReference)
{
    Ref<Node> first = MakeNode(1);
    EXPECT_EQ(1u, first->RefCount());
    {
        Ref<Node> copy = first;
        Ref<Object> base = copy;
        // first, copy and base each hold one count, and a Ref to the base class counts on the same
        // object. Both inner ones end with the block, which brings the count back to 1.
        EXPECT_EQ(3u, first->RefCount());
    }
    EXPECT_EQ(1u, first->RefCount());
    // A move hands over the count without touching it and leaves the source empty, so clearing
    // moved afterwards is the last release.
    Ref<Node> moved = std::move(first);
    EXPECT_EQ(nullptr, first.Get());
    EXPECT_EQ(1u, moved->RefCount());
    moved = nullptr;
    EXPECT_EQ(1, Node::s_Destroyed);
    EXPECT_EQ(0u, Live());
}

TEST_F(ScriptRuntimeTest, StaticRefCastOfATemporaryHandsItsCountOver)
{
    Ref<Node> node = MakeNode(1);
    Ref<Object> held = node;
    EXPECT_EQ(2u, node->RefCount());

    // Casting from a named Ref copies it: node, held and copied now make 3.
    Ref<Node> copied = StaticRefCast<Node>(held);
    EXPECT_EQ(node.Get(), held.Get());
    EXPECT_EQ(3u, node->RefCount());

    // Casting from a moved Ref takes over its count. held becomes empty, moved stands in its
    // place, and the total stays at 3.
    Ref<Node> moved = StaticRefCast<Node>(std::move(held));
    EXPECT_EQ(nullptr, held.Get());
    EXPECT_EQ(node.Get(), moved.Get());
    EXPECT_EQ(3u, node->RefCount());

    EXPECT_EQ(nullptr, StaticRefCast<Node>(Ref<Object>()).Get());
    moved = nullptr;
    copied = nullptr;
    EXPECT_EQ(1u, node->RefCount());
}

TEST_F(ScriptRuntimeTest, ArrowOnNullRaisesNullReferenceException)
{
    Ref<Node> empty;
    // The arrow raises before anything is written, so the failure arrives as a script exception
    // and not as a write through a null pointer.
    EXPECT_EQ("System.NullReferenceException", ScriptExceptionRaisedBy([&] { empty->m_Value = 1; }));
}

TEST_F(ScriptRuntimeTest, NullComparisonHonoursDestroyedEngineObjects)
{
    Ref<Light> light = New<Light>();
    EXPECT_TRUE(light == nullptr) << "no native object bound yet";
    int native = 0;
    // The arrow works although light compares equal to null: it looks only at whether the
    // reference is empty, not at the native pointer. Without that difference the pointer could not
    // be set here.
    light->m_CachedPtr = &native;
    EXPECT_FALSE(light == nullptr);
    EXPECT_TRUE(static_cast<bool>(light));
    light->m_CachedPtr = nullptr;
    EXPECT_TRUE(light == nullptr);
    EXPECT_FALSE(static_cast<bool>(light));
    EXPECT_NE(nullptr, light.Get()) << "the script object itself is still there";

    Ref<Node> plain = MakeNode(0);
    EXPECT_FALSE(plain == nullptr) << "only engine object wrappers read null through their first field";
}

TEST_F(ScriptRuntimeTest, EveryWayOfMakingAWrapperKeepsItsNullComparison)
{
    // The null test reads a mark made at allocation: every way an engine object's
    // wrapper comes to be carries it, and counting and weak handles leave it alone.
    int native = 0;
    Ref<Light> bound = New<Light>();
    bound->m_CachedPtr = &native;
    const std::pair<const char*, Ref<Object>> wrappers[] = {
        {"made by New", New<Light>()},
        {"allocated by class", Ref<Object>(AllocateObject(ClassOf<EngineObject>()))},
        {"copied member-wise", MemberwiseClone(static_cast<Object*>(bound.Get()))},
        {"a wrapper's subclass allocated by class", Ref<Object>(AllocateObject(ClassOf<Light>()))},
    };
    for (const auto& [how, wrapper] : wrappers)
    {
        auto* engineObject = static_cast<EngineObject*>(wrapper.Get());
        // Puts the four wrappers on the same footing: fresh ones start unbound, while the copy
        // already has the pointer of bound.
        engineObject->m_CachedPtr = &native;
        EXPECT_FALSE(wrapper == nullptr) << how;
        uint32_t weak = NewWeakHandle(wrapper.Get());
        // Takes the count up and down once with a weak handle in place, so that the mark has been
        // through both kinds of change before it is read again.
        Ref<Object> second = wrapper;
        second = nullptr;
        engineObject->m_CachedPtr = nullptr;
        EXPECT_TRUE(wrapper == nullptr) << how;
        EXPECT_FALSE(static_cast<bool>(wrapper)) << how;
        EXPECT_TRUE(IsNullOrDestroyed(wrapper.Get())) << how;
        FreeHandle(weak);
    }
    EXPECT_TRUE(IsNullOrDestroyed(nullptr));
    EXPECT_FALSE(IsNullOrDestroyed(MakeNode(1).Get()));
}

TEST_F(ScriptRuntimeTest, TheNullTestReadsOnlyTheWrapperMarkAndTheNativePointer)
{
    // The count and the other flags share the header word with the wrapper mark: a high
    // count, a weak handle, no count at all (floating) and the released and destroying
    // flags of a dying object leave the answer to the native pointer.
    int native = 0;
    const auto expectNull = [](Object* object, bool null, const char* state) {
        // Must come before held is made. For a floating object the Ref below takes it over, so
        // this is the only read done with no count, and the object dies when held goes at the end
        // of the lambda.
        EXPECT_EQ(null, IsNullOrDestroyed(object)) << state;
        const Ref<Object> held(object);
        EXPECT_EQ(null, held == nullptr) << state;
        EXPECT_EQ(!null, static_cast<bool>(held)) << state;
    };
    for (const bool bound : {true, false})
    {
        Ref<Light> light = New<Light>();
        light->m_CachedPtr = bound ? &native : nullptr;
        expectNull(light.Get(), !bound, bound ? "live, bound" : "live, unbound");
        std::vector<Ref<Light>> many(300, light);
        // The 300 copies and light itself make 301.
        expectNull(light.Get(), !bound, "counted 301 times");
        many.clear();
        const uint32_t weak = NewWeakHandle(light.Get());
        expectNull(light.Get(), !bound, "with a weak handle");
        EXPECT_EQ(light.Get(), GetHandleTarget(weak));
        FreeHandle(weak);
        // Comes last for this object: light gives it up here and expectNull lets it die, so
        // nothing may use it afterwards.
        expectNull(light.DetachFloating(), !bound, "floating, no count");
    }

    Ref<Node> plain = MakeNode(3);
    const uint32_t weak = NewWeakHandle(plain.Get());
    expectNull(plain.Get(), false, "a plain object with a weak handle");
    FreeHandle(weak);
    expectNull(plain.DetachFloating(), false, "a plain floating object");

    for (const bool bound : {true, false})
    {
        DyingProbe::s_ReadNull = -1;
        Ref<DyingProbe> probe = New<DyingProbe>();
        probe->m_CachedPtr = bound ? &native : nullptr;
        // Drops the only reference, which runs the destructor, and with it the null test, inside
        // this statement.
        probe = nullptr;
        EXPECT_EQ(bound ? 0 : 1, DyingProbe::s_ReadNull) << (bound ? "dying, bound" : "dying, unbound");
    }
}

TEST_F(ScriptRuntimeTest, WeakHandleReadsNullOnceTheLastReferenceGoes)
{
    Ref<Node> node = MakeNode(5);
    uint32_t weak = NewWeakHandle(node.Get());
    EXPECT_EQ(node.Get(), GetHandleTarget(weak));
    EXPECT_EQ(1u, node->RefCount()) << "a weak handle holds no reference";
    node = nullptr;
    // The handle outlives its target: it reads null after the object dies, and still does once it
    // has been freed itself.
    EXPECT_EQ(nullptr, GetHandleTarget(weak));
    FreeHandle(weak);
    EXPECT_EQ(nullptr, GetHandleTarget(weak));
}

TEST_F(ScriptRuntimeTest, HandleTargetRefHoldsTheObjectOnlyWhileItLives)
{
    Ref<Node> node = MakeNode(5);
    uint32_t weak = NewWeakHandle(node.Get());
    uint32_t strong = NewStrongHandle(node.Get());
    // Made after the other two and freed at once. Freed handles are given out again, so freeing it
    // any earlier could let weak or strong receive the same number, and the "freed" case would
    // then find a live object.
    uint32_t freed = NewWeakHandle(node.Get());
    FreeHandle(freed);
    struct Case
    {
        const char* name;
        uint32_t handle;
        Object* expected;
    };
    const Case cases[] = {
        {"weak", weak, node.Get()},
        {"strong", strong, node.Get()},
        {"freed", freed, nullptr},
        {"zero", 0, nullptr},
        {"never made", 1000, nullptr},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Ref<Object> target = GetHandleTargetRef(test.handle);
        EXPECT_EQ(test.expected, target.Get());
        // node and the strong handle account for 2. A target that was found adds a third for as
        // long as this pass of the loop holds it.
        EXPECT_EQ(target.Get() != nullptr ? 3u : 2u, node->RefCount()) << "the result holds a reference of its own";
    }

    // The strong handle has to go first, or clearing node would not be the last release and the
    // weak handle would still find the object.
    FreeHandle(strong);
    node = nullptr;
    EXPECT_EQ(nullptr, GetHandleTargetRef(weak).Get());
    EXPECT_EQ(nullptr, GetHandleTarget(weak));

    // A floating object is taken, as any Ref takes it.
    uint32_t floating = NewWeakHandle(AllocateObject(ClassOf<Node>()));
    Ref<Object> taken = GetHandleTargetRef(floating);
    ASSERT_NE(nullptr, taken.Get());
    EXPECT_EQ(1u, taken->RefCount());
    taken = nullptr;
    EXPECT_EQ(nullptr, GetHandleTargetRef(floating).Get());
    EXPECT_EQ(0u, Live());
    FreeHandle(weak);
    FreeHandle(floating);
}

TEST_F(ScriptRuntimeTest, WeakReadsRacingTheLastReleaseGetALiveObjectOrNull)
{
    // Each round another thread drops the only reference while this one keeps
    // reading the weak handle: every read is the whole object or null, never a
    // freed one.
    constexpr int kRounds = 300;
    // Each round meets twice. The first meeting starts the race; the second keeps this thread from
    // assigning handedOver again, or freeing the handle, before the other has finished its
    // release. handedOver itself has no lock, so these meetings are what orders the writes to it.
    std::barrier step(2);
    Ref<Node> handedOver;
    std::thread releaser([&] {
        AttachCurrentThread();
        for (int round = 0; round < kRounds; ++round)
        {
            step.arrive_and_wait();
            handedOver = nullptr;
            step.arrive_and_wait();
        }
    });
    int wrongValues = 0;
    for (int round = 0; round < kRounds; ++round)
    {
        handedOver = MakeNode(round);
        uint32_t weak = NewWeakHandle(handedOver.Get());
        step.arrive_and_wait();
        // seen is destroyed and made anew on each pass, so the loop does not keep the object alive
        // by itself. It ends at the first null, and the last release can fall on either thread.
        while (Ref<Object> seen = GetHandleTargetRef(weak))
            if (static_cast<Node*>(seen.Get())->m_Value != round)
                ++wrongValues;
        step.arrive_and_wait();
        FreeHandle(weak);
    }
    releaser.join();
    EXPECT_EQ(0, wrongValues);
    // One node per round and none twice: a missed or doubled release would change this count.
    EXPECT_EQ(kRounds, Node::s_Destroyed);
    EXPECT_EQ(0u, Live());
}

TEST_F(ScriptRuntimeTest, StrongHandleKeepsItsObjectThroughCollections)
{
    Node* raw = MakeNode(9).DetachFloating();  // only the handle will hold it
    uint32_t strong = NewStrongHandle(raw);
    // No Ref points at the node now, so it survives this collection only because the collector
    // treats the strong handle as a holder.
    CollectGarbage();
    EXPECT_EQ(raw, GetHandleTarget(strong));
    EXPECT_EQ(9, static_cast<Node*>(GetHandleTarget(strong))->m_Value);
    EXPECT_EQ(0, Node::s_Destroyed);
    FreeHandle(strong);
    EXPECT_EQ(1, Node::s_Destroyed);
    EXPECT_EQ(0u, NewStrongHandle(nullptr));
}

TEST_F(ScriptRuntimeTest, HandlesAreReusedAfterBeingFreed)
{
    Ref<Node> node = MakeNode(1);
    uint32_t first = NewWeakHandle(node.Get());
    FreeHandle(first);
    uint32_t second = NewStrongHandle(node.Get());
    // The freed number is given out again, even to a handle of the other kind, so code that keeps
    // a handle after freeing it may come to read another object.
    EXPECT_EQ(first, second);
    // One count from node and one from the strong handle. Freeing the handle gives back exactly
    // one, and freeing it again takes nothing from node.
    EXPECT_EQ(2u, node->RefCount());
    FreeHandle(second);
    FreeHandle(second);  // a second free of the same handle does nothing
    EXPECT_EQ(1u, node->RefCount());
}

TEST_F(ScriptRuntimeTest, CollectionReclaimsGarbageCycles)
{
    struct Case
    {
        const char* name;
        std::function<void()> build;
        size_t survivors;
    };
    // Filled only by the last case, which therefore has to stay last: the node it keeps would add
    // one to Live() in any case after it.
    Ref<Node> keep;
    const Case cases[] = {
        {"two nodes", [] { Ref<Node> a = MakeNode(1), b = MakeNode(2); a->m_Next = b; b->m_Next = a; }, 0},
        {"self reference", [] { Ref<Node> a = MakeNode(1); a->m_Next = a; }, 0},
        {"through an array", [] {
             Ref<Holder> holder = New<Holder>();
             holder->m_Nodes = NewArray<Ref<Node>>(2);
             Ref<Node> back = MakeNode(1);
             (*holder->m_Nodes)[1] = back;
             Holder* raw = holder.Get();
             back->m_Next = nullptr;
             // holder -> array -> node, and the node is reachable only from the holder:
             // a tree, then closed into a cycle through a struct field.
             raw->m_Pair.node = back;
             // Nothing here refers back to the holder, so counting frees it and its array when the
             // lambda ends. back and loop, each holding the other, are what is left for the
             // collector.
             Ref<Node> loop = MakeNode(2);
             back->m_Next = loop;
             loop->m_Next = back;
         }, 0},
        {"floating objects", [] { AllocateObject(ClassOf<Node>()); AllocateObject(ClassOf<Holder>()); }, 0},
        {"cycle that also references a kept object", [&] {
             keep = MakeNode(7);
             Ref<Node> a = MakeNode(1), b = MakeNode(2);
             a->m_Next = b;
             b->m_Next = a;
             // The dying cycle holds a count on a live object. The collector must give it back,
             // which is why keep ends with a count of exactly 1.
             a->m_Other = keep;
         }, 1},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        test.build();
        CollectGarbage();
        EXPECT_EQ(test.survivors, Live());
    }
    ASSERT_NE(nullptr, keep.Get());
    EXPECT_EQ(7, keep->m_Value);
    EXPECT_EQ(1u, keep->RefCount());
}

TEST_F(ScriptRuntimeTest, CycleHeldFromCppOrStaticsSurvives)
{
    Ref<Node> held = MakeNode(1);
    held->m_Next = MakeNode(2);
    held->m_Next->m_Next = held;
    Holder::s_Root = MakeNode(3);
    Holder::s_Root->m_Next = Holder::s_Root;
    CollectGarbage();
    // Two nodes in the cycle under held and one that refers to itself under the static.
    EXPECT_EQ(3u, Live());
    EXPECT_EQ(2, held->m_Next->m_Value);
    EXPECT_EQ(3, Holder::s_Root->m_Next->m_Value);

    held = nullptr;
    Holder::s_Root = nullptr;
    EXPECT_EQ(3u, Live()) << "counting alone cannot free cycles";
    CollectGarbage();
    EXPECT_EQ(0u, Live());
    EXPECT_EQ(3, Node::s_Destroyed);
}

TEST_F(ScriptRuntimeTest, LongChainsAreReleasedWithoutDeepRecursion)
{
    Ref<Node> head = MakeNode(0);
    // A raw pointer is enough to follow the end, because the chain from head owns each node.
    // Walking with it also leaves every node with a single reference.
    Node* tail = head.Get();
    for (int i = 1; i < 200000; ++i)
    {
        tail->m_Next = MakeNode(i);
        tail = tail->m_Next.Get();
    }
    // Sets off 200000 releases, each found while the one before it is being destroyed. Nested
    // calls for each link could use up the stack.
    head = nullptr;
    EXPECT_EQ(0u, Live());
}

TEST_F(ScriptRuntimeTest, ObjectsReleasedWhileOthersAreDestroyedGoLastFirst)
{
    // An array of more nodes than are held in place while a destruction runs, each with a
    // node of its own: every node the array lets go of waits its turn, the last one first,
    // and each goes before the one it held, whether its wait was in place or in the list.
    for (const int32_t width : {3, 16, 17, 40})
    {
        SCOPED_TRACE(width);
        std::vector<int32_t> order;
        // The nodes write to a vector local to this pass, so the pointer is cleared again before
        // order goes out of scope.
        Node::s_DestroyedValues = &order;
        Ref<Array<Ref<Node>>> nodes = NewArray<Ref<Node>>(width);
        for (int32_t i = 0; i < width; ++i)
        {
            (*nodes)[i] = MakeNode(i);
            (*nodes)[i]->m_Next = MakeNode(100 + i);
        }
        nodes = nullptr;
        Node::s_DestroyedValues = nullptr;
        std::vector<int32_t> expected;
        // For a width of 3 this gives 2, 102, 1, 101, 0, 100: each node is followed at once by the
        // one it held, before the next element gets its turn.
        for (int32_t i = width - 1; i >= 0; --i)
        {
            expected.push_back(i);
            expected.push_back(100 + i);
        }
        EXPECT_EQ(expected, order);
        EXPECT_EQ(0u, Live());
    }
}

TEST_F(ScriptRuntimeTest, ArrayElementsAndStructFieldsAreCountedReferences)
{
    Ref<Holder> holder = New<Holder>();
    holder->m_Nodes = NewArray<Ref<Node>>(2);
    (*holder->m_Nodes)[0] = MakeNode(1);
    holder->m_Pair.node = MakeNode(2);
    EXPECT_EQ(1, (*holder->m_Nodes)[0]->m_Value);
    // Index 2 is one past the end of a two-element array. It raises, as -1 does, and neither
    // attempt changes what the array holds.
    EXPECT_EQ("System.IndexOutOfRangeException", ScriptExceptionRaisedBy([&] { (*holder->m_Nodes)[2] = nullptr; }));
    EXPECT_EQ("System.IndexOutOfRangeException", ScriptExceptionRaisedBy([&] { (*holder->m_Nodes)[-1] = nullptr; }));
    // The holder, its array and the two nodes. The Pair lives inside the holder and is no object
    // of its own.
    EXPECT_EQ(4u, Live());
    holder = nullptr;
    EXPECT_EQ(0u, Live());
    EXPECT_EQ(2, Node::s_Destroyed);
}

TEST_F(ScriptRuntimeTest, BoxedStructsCountTheirReferences)
{
    Pair pair{MakeNode(4), 3};
    Ref<Object> boxed(Box(ClassOf<Pair>(), &pair));
    // The box has its own copy of the struct, so the node is counted once for pair and once for
    // the box, and it lives until both are gone.
    EXPECT_EQ(2u, pair.node->RefCount());
    pair.node = nullptr;
    EXPECT_EQ(0, Node::s_Destroyed);
    boxed = nullptr;
    EXPECT_EQ(1, Node::s_Destroyed);
}

TEST_F(ScriptRuntimeTest, LivenessReportsReachableObjectsOfTheFilterClass)
{
    Ref<Holder> root = New<Holder>();
    root->m_Pair.node = MakeNode(1);
    root->m_Pair.node->m_Next = MakeNode(2);
    root->m_Pair.node->m_Next->m_Next = root->m_Pair.node;  // cycles are walked once
    Holder::s_Root = MakeNode(3);
    Ref<Node> unreachable = MakeNode(4);

    std::vector<int32_t> found;
    // Objects arrive in batches, so the callback must read count entries. The cast to Node is
    // sound because the filter class passed below is Node.
    auto report = [](Object** objects, int count, void* userData) {
        for (int i = 0; i < count; ++i)
            static_cast<std::vector<int32_t>*>(userData)->push_back(static_cast<Node*>(objects[i])->m_Value);
    };
    LivenessState* state = BeginLiveness(ClassOf<Node>(), 1, report, &found, nullptr, nullptr);
    LivenessFromRoot(root.Get(), state);
    LivenessFromStatics(state);
    EndLiveness(state);
    // Sorted so that the order of the walk does not matter. 1 and 2 come from the root and 3 from
    // the static; the Holder is walked through but not reported, and 4 is missing because a C++
    // Ref alone is no root for this walk.
    std::sort(found.begin(), found.end());
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3}), found);
}

TEST_F(ScriptRuntimeTest, ThreadsOtherThanTheMainOneAttachExplicitly)
{
    EXPECT_TRUE(IsCurrentThreadAttached());
    EXPECT_TRUE(IsMainThread());
    // Each starts as the opposite of what is expected, so a worker that did not get to set one
    // would fail the test.
    bool attachedBefore = true, attachedAfter = false, main = true, same = false;
    std::thread worker([&] {
        attachedBefore = IsCurrentThreadAttached();
        main = IsMainThread();
        ThreadRecord* record = AttachCurrentThread();
        // Attaching again gives back the record the thread already has, so code may attach without
        // asking first.
        same = record == AttachCurrentThread();
        attachedAfter = IsCurrentThreadAttached();
        Ref<Node> node = MakeNode(1);  // attached threads may allocate
    });
    worker.join();
    EXPECT_FALSE(attachedBefore);
    EXPECT_FALSE(main);
    EXPECT_TRUE(same);
    EXPECT_TRUE(attachedAfter);
}

TEST_F(ScriptRuntimeTest, RestartBuildsFreshClassesAndFreesEverything)
{
    Ref<Node> leaked = MakeNode(1);
    leaked->m_Next = leaked;
    // Copied into a string because the class does not outlast the shutdown.
    std::string before = ClassOf<Node>()->FullName();
    leaked.Detach();  // still alive at shutdown: the shutdown frees it
    Shutdown();
    EXPECT_EQ(nullptr, ClassOf<Node>());
    EXPECT_FALSE(IsInitialized());
    InitializeDomain("Tests");
    EXPECT_NE(nullptr, ClassOf<Node>());
    EXPECT_EQ(0u, Live());
    EXPECT_EQ(before, ClassOf<Node>()->FullName());
    EXPECT_TRUE(IsCurrentThreadAttached());
}

TEST_F(ScriptRuntimeTest, AReferenceOutlivingTheRuntimeReleasesNothing)
{
    // As a static reference or a fixture's member outlives the runtime: its object went
    // with the runtime's stop, and the reference's end must not reach freed memory (the
    // sanitizer build sees the read otherwise).
    auto survivor = std::make_unique<Ref<Node>>(MakeNode(1));
    (*survivor)->m_Next = MakeNode(2);
    Shutdown();
    // Ends the reference at exactly this point, after the stop and before the next start. The
    // count of 0 below then shows that it took nothing from the new run.
    survivor.reset();
    InitializeDomain("Tests");
    EXPECT_EQ(0u, Live());
    Ref<Node> node = MakeNode(3);
    EXPECT_EQ(1u, Live());
    node = nullptr;
    EXPECT_EQ(0u, Live());
}

TEST_F(ScriptRuntimeTest, AnObjectKeptForARunIsCountedReplacedAndGoneInTheNextRun)
{
    // Static, so the holder itself lives across the restart below while the object in it does not.
    static RunObject<Node> kept;
    int32_t made = 0;
    auto make = [&made] {
        ++made;
        return MakeNode(made);
    };
    EXPECT_EQ(1, kept.GetOrMake(make)->m_Value);
    // The object is already there, so make is not called and made stays at 1. That is why the next
    // object made, after the restart, has the value 2.
    EXPECT_EQ(1, kept.GetOrMake(make)->m_Value);
    EXPECT_EQ(1u, Live());  // the static's own count keeps it
    kept.Set(MakeNode(7));
    EXPECT_EQ(1u, Live());  // the one kept before was given back
    Shutdown();
    InitializeDomain("Tests");
    EXPECT_EQ(nullptr, kept.Get());  // the last run freed it
    EXPECT_EQ(2, kept.GetOrMake(make)->m_Value);
    kept.Clear();
    EXPECT_EQ(0u, Live());
}

TEST_F(ScriptRuntimeTest, ReferencesAndHandlesAreSharedAcrossAttachedThreads)
{
    Ref<Node> shared = MakeNode(1);
    uint32_t weak = NewWeakHandle(shared.Get());
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&shared, weak] {
            // Comes before the thread touches any reference or handle, since threads other than
            // the main one have to attach first.
            AttachCurrentThread();
            for (int i = 0; i < 2000; ++i)
            {
                Ref<Node> copy = shared;
                Ref<Node> own = MakeNode(i);
                own->m_Other = copy;
                uint32_t handle = NewStrongHandle(own.Get());
                EXPECT_EQ(shared.Get(), GetHandleTarget(weak));
                // Leaves own as the last holder of its node, which then dies at the end of the
                // pass and gives back the count that m_Other had on shared.
                FreeHandle(handle);
            }
        });
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(1u, shared->RefCount());
    EXPECT_EQ(1u, Live());
    // Four threads with 2000 nodes each. shared is not among them and is the one object still
    // alive.
    EXPECT_EQ(8000, Node::s_Destroyed);
    FreeHandle(weak);
}

TEST_F(ScriptRuntimeTest, FinalisersRunOnTheWholeObjectOnceWhenItsLastReferenceGoes)
{
    Hooks previous = GetHooks();
    Hooks hooks = previous;
    // Static so that the log lambda can reach it without a capture.
    static std::vector<std::string> logged;
    logged.clear();
    hooks.log = [](const char* message) { logged.push_back(message); };
    SetHooks(hooks);
    using Heard = std::vector<std::string>;
    struct Case
    {
        const char* what;
        FinalizedDerived::Mode mode;
        bool cycle;  // the object holds itself and the collector reclaims it
        Heard heard;
        size_t liveAfter;
        size_t logs;
    };
    const Case cases[] = {
        {"a plain release", FinalizedDerived::kRecord, false, {"derived", "base sees its field"}, 0, 0},
        {"a reference taken and dropped", FinalizedDerived::kTakeAndDrop, false, {"derived", "base sees its field"}, 0, 0},
        {"an exception", FinalizedDerived::kRaise, false, {"derived", "base sees its field"}, 0, 1},
        {"a reclaimed cycle", FinalizedDerived::kRecord, true, {"derived", "base sees its field"}, 0, 0},
        {"finalisation suppressed", FinalizedDerived::kSuppressed, false, {}, 0, 0},
        {"a reference kept", FinalizedDerived::kKeep, false, {"derived", "base sees its field"}, 2, 1},
    };
    for (const Case& c : cases)
    {
        FinalizedBase::s_Heard.clear();
        logged.clear();
        Node::s_Destroyed = 0;
        {
            Ref<FinalizedDerived> object = New<FinalizedDerived>();
            object->m_Mode = c.mode;
            // The finaliser does not look at this mode; this call is what silences it. The object
            // and its node are still freed as usual.
            if (c.mode == FinalizedDerived::kSuppressed)
                SuppressFinalize(object.Get());
            if (c.cycle)
                object->m_Held = object;
            else
                object->m_Held = New<Node>();
        }
        // An object that holds itself has not died at the end of the block, so nothing is heard
        // until the collection below.
        EXPECT_EQ(c.cycle ? Heard{} : c.heard, FinalizedBase::s_Heard) << c.what << ": at the release";
        // Also reclaims the floating exception of the case that raises.
        CollectGarbage();
        EXPECT_EQ(c.heard, FinalizedBase::s_Heard) << c.what;
        EXPECT_EQ(c.liveAfter, Live()) << c.what;
        EXPECT_EQ(c.logs, logged.size()) << c.what;
        // The cycle case makes no Node, so there is nothing of that kind to count.
        if (!c.cycle)
        {
            EXPECT_EQ(c.liveAfter == 0 ? 1 : 0, Node::s_Destroyed) << c.what << ": what it held goes after it";
        }
    }
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ("A finaliser of 'Tests.FinalizedDerived' kept its object, which is never freed.", logged.back());
    // Drops the last reference to an object that has been finalised already. s_Heard must stay as
    // it was.
    FinalizedDerived::s_Kept = nullptr;
    EXPECT_EQ((Heard{"derived", "base sees its field"}), FinalizedBase::s_Heard) << "it is not finalised again";
    SetHooks(previous);
}

TEST_F(ScriptRuntimeTest, DebugBuildsReportRefMembersTheCollectorCannotSee)
{
#ifdef NDEBUG
    GTEST_SKIP() << "the check runs in debug builds";
#else
    Hooks previous = GetHooks();
    Hooks hooks = previous;
    static std::vector<std::string> reported;
    reported.clear();
    hooks.log = [](const char*) {};
    // Records and returns, so the allocation carries on after a report and a second object of the
    // same class can be made.
    hooks.fatal = [](const char* message) { reported.push_back(message); };
    SetHooks(hooks);

    const char* kTail = " that is neither a registered field nor shown by its traverse function: a cycle through it would never be collected.";
    struct Case
    {
        const char* name;
        Class* klass;
        std::string expected;  // empty: nothing to report
    };
    const Case cases[] = {
        {"every Ref registered", ClassOf<Holder>(), ""},
        {"a Ref left out", ClassOf<Hidden>(), std::string("The script class 'Tests.Hidden' holds a Ref at offset 24") + kTail},
        {"a Ref inside an unregistered struct", ClassOf<HiddenInStruct>(), std::string("The script class 'Tests.HiddenInStruct' holds a Ref at offset 24") + kTail},
        {"fields and a traverse function", ClassOf<ShownByTraverse>(), ""},
        {"objects made while it is built", ClassOf<MakesNodes>(), ""},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        reported.clear();
        // Two objects of one class, yet only a single report is expected: the first allocation is
        // checked and the second adds nothing.
        Ref<Object> first(AllocateObject(test.klass));
        Ref<Object> second(AllocateObject(test.klass));
        EXPECT_EQ(test.expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{test.expected}, reported)
            << "reported once per class";
    }
    SetHooks(previous);
#endif
}

// A plain TEST without the fixture, as the runtime must not be running here.
TEST(ScriptRuntimeNotRunning, UseBeforeStartGoesThroughTheFatalHook)
{
    // A type local to this test, so the expected throw can come only from the fatal hook below.
    struct Stop
    {
    };
    Hooks previous = GetHooks();
    Hooks hooks = previous;
    static std::string reported;
    hooks.log = [](const char*) {};
    hooks.fatal = [](const char* message) {
        reported = message;
        throw Stop();
    };
    SetHooks(hooks);
    // These three calls answer with 0 or null when nothing is running and do not reach the fatal
    // hook, which would throw. Attaching a thread does reach it.
    EXPECT_EQ(0u, NewStrongHandle(nullptr));
    EXPECT_EQ(nullptr, GetHandleTarget(1));
    EXPECT_EQ(0u, GetLiveObjectCount());
    EXPECT_THROW(AttachCurrentThread(), Stop);
    EXPECT_EQ("The script runtime was used before it was initialised.", reported);
    SetHooks(previous);
}
