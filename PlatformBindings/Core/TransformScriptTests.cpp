// The script Transform over the engine's transform calls: the frames of Translate and
// Rotate, LookAt of a target, the parent property of layout rectangles, Find, the
// child enumerator and the exceptions that reach scripts.

#include "ScriptApi/CoreModule/Transform.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Nova/GameObjectBindings.h"
#include "Runtime/Nova/TransformScriptCalls.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingLogBindings.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Runtime/Transform/RectTransformTestFixture.h"
#include "ScriptApi/CoreModule/ScriptHostClasses.h"

namespace
{
using NuvroEngine::Space;
using NuvroEngine::Vector3;
using ScriptTransform = NuvroEngine::Transform;
using ScriptRuntime::Ref;

// The class name of the exception the body raised, "" for none.
std::string TransformCallRaised(const std::function<void()>& body, std::string* message = nullptr)
{
    // Only script exceptions are turned into a name; any other C++ exception passes through to the
    // test. If the body raises nothing, the message is left as the caller set it.
    try
    {
        body();
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        const System::Exception* thrown = static_cast<const System::Exception*>(exception.GetException());
        // An exception without a message object is reported as empty text, so that a null is never
        // dereferenced.
        if (message != nullptr)
            *message = thrown->m_Message.Get() != nullptr ? thrown->m_Message->ToUtf8() : "";
        return ScriptRuntime::GetObjectClass(exception.GetException())->FullName();
    }
    return "";
}

// The name comes from the native transform behind the handle, so the handle must be non-null and
// still bound; neither is checked.
std::string NameOf(const Ref<NuvroEngine::Transform>& handle)
{
    return static_cast<Transform*>(handle->GetCachedPointer())->GetGameObjectName();
}

// The tolerance absorbs the rounding that rotations leave, such as a tiny remainder where a
// quarter turn should give 0.
void ExpectNearVector(Vector3 expected, Vector3 actual, const std::string& what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-4f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-4f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-4f) << what;
}

// The fixture runs a script domain with the core module open on top of the layout fixture. Tests
// build pairs of a native transform and its script handle, then call the script side and look at
// the outcome.
class TransformScriptTest : public RectTransformTest
{
protected:
    void RegisterTestClasses() override
    {
        RectTransformTest::RegisterTestClasses();
        RegisterNovaManagerClass();
    }
    void SetUp() override
    {
        RectTransformTest::SetUp();
        // The hooks go in before the domain starts, and TearDown mirrors this by removing them
        // only after the runtime has shut down.
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Transform script tests");
        RegisterTransformInternalCalls();
        RegisterScriptLogInternalCalls();
        RegisterQuaternionInternalCalls();
        RegisterGameObjectInternalCalls();
        // The core module open, so that the engine's exceptions are of its classes.
        m_Manager = NewObject<NovaManager>();
        dynamic_array<core::string> names(kMemTempAlloc);
        names.push_back(core::string("NuvroEngine.CoreModule.dll", kMemString));
        // The flags run parallel to the names, one entry for each assembly.
        dynamic_array<int32_t> flags(kMemTempAlloc);
        flags.push_back(0);
        m_Manager->SetAssemblies(names, flags);
        m_Manager->OpenAssemblies();
    }
    void TearDown() override
    {
        // The handles are script objects, so they are unbound from their native transforms and
        // released while the runtime is still up; Shutdown comes later.
        for (auto& handle : m_Handles)
            handle->m_CachedPtr = nullptr;
        m_Handles.clear();
        Object::DestroyPersistentAware(m_Manager);
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
        RectTransformTest::TearDown();
    }
    // The script handle of a new transform of type T under the parent's transform.
    template<typename Native, typename Script>
    Ref<Script> MakeHandle(const char* name, ScriptTransform* parent)
    {
        // A null parent makes a root transform. A non-null one must be bound, as its cached
        // pointer becomes the native father.
        Transform* father = parent != nullptr ? static_cast<Transform*>(parent->GetCachedPointer()) : nullptr;
        Native* native = Make<Native>(name, father);
        Ref<Script> handle = ScriptRuntime::New<Script>();
        // Connecting binds the two halves so that script calls on the handle reach the native
        // object. Script must be the script class that stands for Native; nothing here checks the
        // pairing.
        Scripting::ConnectScriptingWrapper(handle.Get(), native);
        // The list keeps the handle alive for the whole test and lets TearDown clear its pointer.
        m_Handles.push_back(handle);
        return handle;
    }
    Ref<ScriptTransform> MakeTransform(const char* name, const Ref<ScriptTransform>& parent = nullptr)
    {
        return MakeHandle<Transform, ScriptTransform>(name, parent.Get());
    }

    std::vector<Ref<NuvroEngine::Object>> m_Handles;
    NovaManager* m_Manager = nullptr;
};

TEST_F(TransformScriptTest, TranslateAndRotateTestTheirFramesDifferently)
{
    Ref<ScriptTransform> t = MakeTransform("t");
    // A quarter turn about y: the local x axis points along world -z.
    t->set_rotation(NuvroEngine::Quaternion::Euler(0.0f, 90.0f, 0.0f));
    // The frames are plain integers so that 2, which is neither World (0) nor Self (1), can be
    // cast to Space and tried as well.
    const struct
    {
        int32_t frame;
        Vector3 moved;
    } translations[] = {
        {0, {1.0f, 0.0f, 0.0f}},
        {1, {0.0f, 0.0f, -1.0f}},
        {2, {0.0f, 0.0f, -1.0f}},  // any frame but World turns the translation
    };
    for (const auto& c : translations)
    {
        // Translate adds to the position, so each case starts again from the origin and the new
        // position equals the movement.
        t->set_position(Vector3{0.0f, 0.0f, 0.0f});
        t->Translate(Vector3{1.0f, 0.0f, 0.0f}, static_cast<Space>(c.frame));
        ExpectNearVector(c.moved, t->position(), "Translate frame " + std::to_string(c.frame));
    }

    // Rotate about x: Self turns about the local x (world -z), any other frame about world x.
    const struct
    {
        int32_t frame;
        Vector3 up;
    } rotations[] = {
        {1, {1.0f, 0.0f, 0.0f}},
        {0, {0.0f, 0.0f, 1.0f}},
        {2, {0.0f, 0.0f, 1.0f}},
    };
    // The two methods test opposite values, so frame 2 acts as Self in Translate but as World in
    // Rotate. A quarter turn about world -z takes up from +y to +x, while one about world x takes
    // it from +y to +z. The rotation is reset each time because Rotate builds on the current one.
    for (const auto& c : rotations)
    {
        t->set_rotation(NuvroEngine::Quaternion::Euler(0.0f, 90.0f, 0.0f));
        t->Rotate(Vector3{90.0f, 0.0f, 0.0f}, static_cast<Space>(c.frame));
        ExpectNearVector(c.up, t->up(), "Rotate frame " + std::to_string(c.frame));
    }

    // The axis form turns a Self axis into world space first.
    t->set_rotation(NuvroEngine::Quaternion::Euler(0.0f, 90.0f, 0.0f));
    // The local x axis is world -z here, so this must end where the Self case of the angle form
    // did, with up along +x.
    t->Rotate(Vector3{1.0f, 0.0f, 0.0f}, 90.0f, Space::Self);
    ExpectNearVector(Vector3{1.0f, 0.0f, 0.0f}, t->up(), "Rotate about an axis");
    ExpectNearVector(t->TransformPoint(Vector3{1.0f, 2.0f, 3.0f}), t->TransformPoint(1.0f, 2.0f, 3.0f), "TransformPoint forms");
}

TEST_F(TransformScriptTest, LookAtATargetSkipsAMissingOne)
{
    Ref<ScriptTransform> looker = MakeTransform("looker");
    Ref<ScriptTransform> target = MakeTransform("target");
    // The looker stays at the origin, so the direction to the target is +x.
    target->set_position(Vector3{5.0f, 0.0f, 0.0f});
    looker->LookAt(target);
    ExpectNearVector(Vector3{1.0f, 0.0f, 0.0f}, looker->forward(), "looking at the target");

    // The looker has turned about y only, so the y component of its rotation shows whether a later
    // call moved it. The three calls below must leave it exactly as it is, hence the comparison
    // without a tolerance.
    const NuvroEngine::Quaternion before = looker->rotation();
    looker->LookAt(Ref<ScriptTransform>());
    target->m_CachedPtr = nullptr;  // as a destroyed target reads
    EXPECT_EQ("", TransformCallRaised([&] { looker->LookAt(target); }));
    EXPECT_EQ(before.y, looker->rotation().y);
    // Looking at its own position gives a direction of length zero, from which no rotation can be
    // made, so the old one stays.
    looker->LookAt(looker->position());
    EXPECT_EQ(before.y, looker->rotation().y);
}

TEST_F(TransformScriptTest, TheParentPropertyWarnsOnlyForAnExactLayoutRectangle)
{
    Ref<ScriptTransform> parent = MakeTransform("parent");
    // The offset of 10 makes the kept world pose visible: a child that stays at the world origin
    // must get the local position -10.
    parent->set_position(Vector3{10.0f, 0.0f, 0.0f});
    Ref<NuvroEngine::RectTransform> rect = MakeHandle<UI::RectTransform, NuvroEngine::RectTransform>("rect", nullptr);
    Ref<ScriptTransform> plain = MakeTransform("plain");
    {
        LogCapture capture;
        rect->set_parent(parent);
        EXPECT_EQ(1u, capture.Records().size());
        plain->set_parent(parent);
        // Clearing the parent of a layout rectangle warns as well. The total of two after three
        // calls leaves no record for the plain transform.
        rect->set_parent(Ref<ScriptTransform>());
        EXPECT_EQ(2u, capture.Records().size());
    }
    EXPECT_EQ(parent.Get(), plain->parent().Get());
    ExpectNearVector(Vector3{-10.0f, 0.0f, 0.0f}, plain->localPosition(), "the world pose is kept");
    EXPECT_EQ(nullptr, rect->parent().Get());
}

TEST_F(TransformScriptTest, ScriptsSeeTheEnginesExceptions)
{
    Ref<ScriptTransform> root = MakeTransform("root");
    Ref<ScriptTransform> child = MakeTransform("child", root);
    // The starting text differs from every expected message, so a case that raises nothing cannot
    // pass on a leftover from here.
    std::string message = "untouched";
    // The root has exactly one child, so index 1 is the first one past the end. A null message
    // means that only the exception's class is checked.
    const struct
    {
        const char* what;
        std::function<void()> body;
        const char* raised;
        const char* message;
    } cases[] = {
        {"GetChild(count)", [&] { root->GetChild(1); }, "NuvroEngine.NuvroException", "Transform child out of bounds"},
        {"GetChild(-1)", [&] { root->GetChild(-1); }, "NuvroEngine.NuvroException", "Transform child out of bounds"},
        {"IsChildOf(null)", [&] { child->IsChildOf(Ref<ScriptTransform>()); }, "System.ArgumentNullException", nullptr},
        {"Find(null)", [&] { root->Find(Ref<System::String>()); }, "System.ArgumentNullException", nullptr},
        {"unbound self", [&] { ScriptRuntime::New<ScriptTransform>()->position(); }, "System.NullReferenceException", ""},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.raised, TransformCallRaised(c.body, &message)) << c.what;
        if (c.message != nullptr)
        {
            EXPECT_EQ(c.message, message) << c.what;
        }
    }
    // A transform counts as a child of itself.
    EXPECT_TRUE(child->IsChildOf(child));
    EXPECT_EQ(root.Get(), root->Find(System::String::New("")).Get());
    // Comparing the pointers shows that Find returns the very script object connected to the
    // native child, not a second wrapper for it.
    EXPECT_EQ(child.Get(), root->Find(System::String::New("child")).Get());
    EXPECT_EQ(root.Get(), child->root().Get());
}

TEST_F(TransformScriptTest, TheChildEnumeratorReadsTheLiveChildren)
{
    Ref<ScriptTransform> root = MakeTransform("root");
    Ref<ScriptTransform> children[] = {MakeTransform("a", root), MakeTransform("b", root), MakeTransform("c", root)};
    std::vector<std::string> visited;
    // The walk starts before the first child, so MoveNext has to come before the first Current.
    for (auto walk = root->GetEnumerator(); walk->MoveNext();)
        visited.push_back(NameOf(walk->Current()));
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), visited);

    // Removing the current child moves the next one into its index, which the walk then skips.
    visited.clear();
    // The walk keeps an index: a is read at 0, its removal leaves b at 0 and c at 1, and the next
    // step goes to 1 and finds c.
    for (auto walk = root->GetEnumerator(); walk->MoveNext();)
    {
        Ref<ScriptTransform> current = walk->Current();
        visited.push_back(NameOf(current));
        // The name was added just above, so the size is 1 only on the first visit and only a is
        // detached.
        if (visited.size() == 1)
            current->SetParent(Ref<ScriptTransform>());
    }
    EXPECT_EQ((std::vector<std::string>{"a", "c"}), visited);
    (void)children;
}
} // namespace
