// Resources as scripts reach it, over a resource index of game objects: paths matched
// whatever their case and separators, a game object entry answering for its component,
// and folder loads that take only the folder named.

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Misc/ResourceManager.h"
#include "PlatformBindings/Core/ResourcesCallBindings.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "Runtime/Scripting/Scripting.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
using ScriptObject = ScriptRuntime::Object*;

// The three entries are chosen so that "icons" is a real folder with a subfolder and also the
// beginning of another folder's name, "iconsold". A lookup that merely compared leading characters
// would pick up the third entry by mistake.
class ResourcesScriptTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        // The base comes first: it starts the script domain and the managers that the registration
        // and the objects below depend on.
        ScriptLoopTest::SetUp();
        RegisterResourcesCallInternalCalls();
        m_Resources = NewObject<ResourceManager>();
        // The manager has to be in its context slot before a test makes a script call.
        SetManagerInContext(kResourceManager, m_Resources);
        m_Icon = MakeGameObject("a");
        m_Other = MakeGameObject("b");
        m_Old = MakeGameObject("old");
        // Entries are stored in lower case with forward slashes, so the other spellings used in
        // the tests must be brought to this form to match.
        m_Resources->AddResource("icons/a", PPtr<Object>(m_Icon->GetInstanceID()));
        m_Resources->AddResource("icons/deeper/b", PPtr<Object>(m_Other->GetInstanceID()));
        m_Resources->AddResource("iconsold/c", PPtr<Object>(m_Old->GetInstanceID()));
    }
    void TearDown() override
    {
        // The slot is cleared before the manager is destroyed, so it never holds a dead pointer.
        // The base goes last because it shuts down the script runtime; the game objects are left
        // to its clean-up.
        SetManagerInContext(kResourceManager, nullptr);
        Object::DestroyPersistentAware(m_Resources);
        ScriptLoopTest::TearDown();
    }

    static ScriptObject TypeOf(ScriptRuntime::Class* klass) { return Scripting::GetClassTypeObject(klass); }
    // The native object behind a script result, null for none.
    static void* NativeOf(ScriptObject object) { return object != nullptr ? static_cast<NuvroEngine::Object*>(object)->m_CachedPtr : nullptr; }

    ResourceManager* m_Resources = nullptr;
    GameObject* m_Icon = nullptr;
    GameObject* m_Other = nullptr;
    GameObject* m_Old = nullptr;
};

TEST_F(ResourcesScriptTest, LoadMatchesThePathWhateverItsCaseAndSeparatorsAndAnswersForAComponent)
{
    // The call is found by its script name, which works only because SetUp registered the resource
    // calls.
    ScriptRuntime::InternalCall<ScriptObject(ScriptObject, ScriptObject)> load("NuvroEngine.Resources::Load");
    // "Icons\\A" is Icons\A once the literal is read, and finds icons/a. A Transform request
    // expects the component of the same game object, not the object itself. The two null cases
    // show that Load takes neither a trailing slash nor a bare folder.
    const struct
    {
        const char* path;
        ScriptRuntime::Class* type;
        void* expected;
    } cases[] = {
        {"Icons\\A", ScriptRuntime::ClassOf<NuvroEngine::GameObject>(), m_Icon},
        {"ICONS/a", ScriptRuntime::ClassOf<NuvroEngine::Object>(), m_Icon},
        {"Icons\\A", ScriptRuntime::ClassOf<NuvroEngine::Transform>(), TransformOf(m_Icon)},
        {"icons/a/", ScriptRuntime::ClassOf<NuvroEngine::GameObject>(), nullptr},
        {"Icons", ScriptRuntime::ClassOf<NuvroEngine::GameObject>(), nullptr},
        {"IconsOld\\C", ScriptRuntime::ClassOf<NuvroEngine::Transform>(), TransformOf(m_Old)},
    };
    for (const auto& c : cases)
    {
        ScriptRuntime::Ref<System::String> path = System::String::New(c.path);
        ScriptRuntime::Ref<ScriptRuntime::Object> found(load(path.Get(), TypeOf(c.type)));
        EXPECT_EQ(c.expected, NativeOf(found.Get())) << c.path << " as " << c.type->name;
        // Where nothing is expected there is no object whose class could be checked.
        if (found.Get() != nullptr)
        {
            // Equal native pointers do not prove that the script object has a fitting class, so
            // this is checked separately. The request for NuvroEngine::Object passes with a game
            // object because a subclass is enough.
            EXPECT_TRUE(ScriptRuntime::IsSubclassOf(ScriptRuntime::GetObjectClass(found.Get()), c.type)) << c.path << " as " << c.type->name;
        }
    }
}

TEST_F(ResourcesScriptTest, LoadAllTakesTheNamedFolderAndWhatIsBelowItButNotALongerFolderName)
{
    ScriptRuntime::InternalCall<ScriptObject(ScriptObject, ScriptObject)> loadAll("NuvroEngine.Resources::LoadAll");
    // "Icons" takes icons/a and icons/deeper/b but not iconsold/c, and "Icon" takes nothing
    // because it is only part of a folder name. Unlike Load, a trailing slash is accepted here.
    // The vectors are compared element by element, so the order of the results is tested too.
    const struct
    {
        const char* path;
        ScriptRuntime::Class* type;
        std::vector<void*> expected;
    } cases[] = {
        {"Icons", ScriptRuntime::ClassOf<NuvroEngine::GameObject>(), {m_Icon, m_Other}},
        {"icons/", ScriptRuntime::ClassOf<NuvroEngine::Transform>(), {TransformOf(m_Icon), TransformOf(m_Other)}},
        {"IconsOld", ScriptRuntime::ClassOf<NuvroEngine::GameObject>(), {m_Old}},
        {"", ScriptRuntime::ClassOf<NuvroEngine::GameObject>(), {m_Icon, m_Other, m_Old}},
        {"Icon", ScriptRuntime::ClassOf<NuvroEngine::GameObject>(), {}},
    };
    for (const auto& c : cases)
    {
        ScriptRuntime::Ref<System::String> path = System::String::New(c.path);
        ScriptRuntime::Ref<ScriptRuntime::Object> all(loadAll(path.Get(), TypeOf(c.type)));
        // No match must give an empty array, not null. This is an ASSERT because the lines below
        // read the array and could not go on without it.
        ASSERT_NE(nullptr, all.Get()) << c.path;
        auto* array = static_cast<ScriptRuntime::ArrayObject*>(all.Get());
        const auto* elements = static_cast<ScriptRuntime::Object* const*>(array->Data());
        std::vector<void*> natives;
        for (int32_t i = 0; i < array->Length(); ++i)
            natives.push_back(NativeOf(elements[i]));
        EXPECT_EQ(c.expected, natives) << c.path << " as " << c.type->name;
    }
}
} // namespace
