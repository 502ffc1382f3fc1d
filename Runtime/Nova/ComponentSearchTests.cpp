// The component search of scripts: by engine type, script class and interface, on the
// object, down through the children and up through the parents.

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Nova/ComponentSearch.h"
#include "Runtime/Nova/NovaBehaviourTestSupport.h"
#include "Runtime/Scripting/Scripting.h"

namespace ComponentSearchTestClasses
{
// Declared without a body because it serves purely as a type argument that names the script
// interface.
struct IProbeTag;

class ComponentScript : public NovaTestClasses::EngineObject
{
};
// The engine's transform as scripts see it; it implements the probe interface.
class TransformScript : public ComponentScript
{
};
class Findable : public NovaTestClasses::NovaBehaviourScript
{
};
class ProbeImplementation : public NovaTestClasses::NovaBehaviourScript
{
};
class Unrelated : public NovaTestClasses::NovaBehaviourScript
{
};
// Opens the facade assembly, through which the engine classes of scripts are found.
class FacadeMarker : public ScriptRuntime::Object
{
};
} // namespace ComponentSearchTestClasses

using namespace ComponentSearchTestClasses;

// Each registration ties a C++ type to an assembly image, a namespace and a class name. ClassOf
// then yields the script class that the searches below ask for.
NUVRO_SCRIPT_INTERFACE(IProbeTag, NovaTestClasses::kGameImage, "Game", "IProbe") {}
NUVRO_SCRIPT_CLASS(ComponentScript, NovaTestClasses::EngineObject, NovaTestClasses::kCoreImage, "NuvroEngine", "Component") {}
NUVRO_SCRIPT_CLASS(TransformScript, ComponentScript, NovaTestClasses::kCoreImage, "NuvroEngine", "Transform")
{
    // This makes the engine transform answer interface queries. Without it the mixed-object test
    // would find one component instead of two.
    c.Implements<IProbeTag>();
}
NUVRO_SCRIPT_CLASS(Findable, NovaTestClasses::NovaBehaviourScript, NovaTestClasses::kGameImage, "Game", "Findable") {}
NUVRO_SCRIPT_CLASS(ProbeImplementation, NovaTestClasses::NovaBehaviourScript, NovaTestClasses::kGameImage, "Game", "ProbeImplementation")
{
    c.Implements<IProbeTag>();
}
NUVRO_SCRIPT_CLASS(FacadeMarker, ScriptRuntime::Object, "NuvroEngine.dll", "NuvroEngine", "FacadeMarker") {}
NUVRO_SCRIPT_CLASS(Unrelated, NovaTestClasses::NovaBehaviourScript, NovaTestClasses::kGameImage, "Game", "Unrelated") {}

namespace
{
std::string ClassNameOf(ScriptingExceptionPtr exception)
{
    return Scripting::GetClassName(Scripting::GetObjectClass(exception));
}
std::string MessageOf(ScriptingExceptionPtr exception)
{
    // The cast is unchecked, so the argument has to be a non-null System::Exception; the tests
    // assert non-null before they call this.
    const System::Exception* thrown = static_cast<const System::Exception*>(exception);
    return System::String::Utf8Of(thrown->m_Message);
}

// Turns search results into game object names, so that the tests can compare both the matches and
// their order as plain strings.
class ComponentSearchTest : public NovaBehaviourTest
{
protected:
    static ScriptingSystemTypeObjectPtr TypeObject(ScriptingClassPtr klass) { return Scripting::GetClassTypeObject(klass); }

    // The names of the game objects whose components an array search found, in order.
    std::vector<std::string> Owners(ScriptingObjectPtr array)
    {
        std::vector<std::string> names;
        for (int i = 0; i < Scripting::GetArrayLength(array); ++i)
        {
            ScriptingObjectPtr wrapper = Scripting::GetArrayElementPointer(array, i);
            Object* native = static_cast<Object*>(Scripting::GetCachedPtr(wrapper));
            names.push_back(native != nullptr ? static_cast<Nuvro::Component*>(native)->GetGameObject()->GetName() : "<none>");
        }
        return names;
    }
    // Fills a record for the array and single-result forms. resultList stays null, and arrays are
    // typed with the requested class.
    ScriptingObjectPtr Search(GameObject* gameObject, ScriptingClassPtr klass, bool recursive, bool firstOnly, bool includeInactive, int direction,
                              ScriptingExceptionPtr* exception = nullptr)
    {
        ComponentSearchRecord record;
        record.gameObject = gameObject;
        record.type = TypeObject(klass);
        record.recursive = recursive;
        record.firstOnly = firstOnly;
        record.includeInactive = includeInactive;
        record.direction = direction;
        record.useTypeAsArrayElement = true;
        return ComponentSearch::Search(record, exception);
    }
    static std::string OwnerOf(ScriptingObjectPtr wrapper)
    {
        Object* native = wrapper != nullptr ? static_cast<Object*>(Scripting::GetCachedPtr(wrapper)) : nullptr;
        return native != nullptr ? static_cast<Nuvro::Component*>(native)->GetGameObject()->GetName() : "<none>";
    }
};

TEST_F(ComponentSearchTest, TypesAreClassifiedAsEngineScriptOrInterface)
{
    EXPECT_EQ(ComponentSearch::kNativeType, ComponentSearch::ClassifyType(ScriptRuntime::ClassOf<TransformScript>()));
    EXPECT_EQ(ComponentSearch::kScriptClass, ComponentSearch::ClassifyType(ScriptRuntime::ClassOf<Findable>()));
    EXPECT_EQ(ComponentSearch::kInterface, ComponentSearch::ClassifyType(ScriptRuntime::ClassOf<IProbeTag>()));
}

TEST_F(ComponentSearchTest, ChildrenComeAfterTheirParentInTransformOrderAndInactiveSubtreesAreSkipped)
{
    // root ─ a ─ a1
    //      ├ sleeping (inactive) ─ awake (active flag set)
    //      └ b
    GameObject* root = MakeActiveGameObject("root");
    GameObject* a = MakeGameObject("a", TransformOf(root));
    GameObject* sleeping = MakeGameObject("sleeping", TransformOf(root));
    GameObject* b = MakeGameObject("b", TransformOf(root));
    GameObject* a1 = MakeGameObject("a1", TransformOf(a));
    GameObject* awake = MakeGameObject("awake", TransformOf(sleeping));
    // sleeping is left out on purpose. awake has its own flag set but sits below sleeping, which
    // shows that a skipped parent hides its children.
    for (GameObject* gameObject : {a, b, a1, awake})
        gameObject->SetActive(true);
    for (GameObject* gameObject : {root, a, sleeping, b, a1, awake})
        AddScript<Findable>(gameObject);
    // A second script on b that must not match: b would be listed twice if the class were ignored.
    AddScript<Unrelated>(b);
    const ScriptingClassPtr findable = ScriptRuntime::ClassOf<Findable>();

    // root is tested first, then a and its child a1. sleeping is inactive, so it and awake drop
    // out, and b comes last.
    EXPECT_EQ((std::vector<std::string>{"root", "a", "a1", "b"}), Owners(Search(root, findable, true, false, false, 0)));
    // With inactive objects included, awake follows its parent sleeping and still precedes the
    // sibling b, because the walk finishes a subtree before moving on.
    EXPECT_EQ((std::vector<std::string>{"root", "a", "a1", "sleeping", "awake", "b"}), Owners(Search(root, findable, true, false, true, 0)));
    EXPECT_EQ((std::vector<std::string>{"sleeping"}), Owners(Search(sleeping, findable, false, false, false, 0))) << "the object itself, inactive or not";
    EXPECT_EQ("sleeping", OwnerOf(Search(sleeping, findable, true, true, false, 0))) << "the starting object is tested inactive or not";
}

TEST_F(ComponentSearchTest, SearchingUpSkipsAnInactiveLevelAndGoesOnToTheGrandparent)
{
    GameObject* root = MakeActiveGameObject("root");
    GameObject* middle = MakeGameObject("middle", TransformOf(root));
    GameObject* leaf = MakeGameObject("leaf", TransformOf(middle));
    // middle is not activated, so leaf has its own flag set and yet is inactive in the hierarchy.
    leaf->SetActive(true);
    for (GameObject* gameObject : {root, middle, leaf})
        AddScript<Findable>(gameObject);
    const ScriptingClassPtr findable = ScriptRuntime::ClassOf<Findable>();
    // leaf and middle are both inactive in the hierarchy and go untested; the climb continues and
    // the first match is root.
    EXPECT_EQ("root", OwnerOf(Search(leaf, findable, true, true, false, 1)));
    EXPECT_EQ("leaf", OwnerOf(Search(leaf, findable, true, true, true, 1)));
    // Upward results run from the starting object to the root, the reverse of the downward order.
    EXPECT_EQ((std::vector<std::string>{"leaf", "middle", "root"}), Owners(Search(leaf, findable, true, false, true, 1)));
}

TEST_F(ComponentSearchTest, AnInterfaceMatchesScriptAndEngineComponents)
{
    GameObject* gameObject = MakeActiveGameObject("mixed");
    AddScript<ProbeImplementation>(gameObject);
    AddScript<Unrelated>(gameObject);
    ScriptingObjectPtr found = Search(gameObject, ScriptRuntime::ClassOf<IProbeTag>(), false, false, true, 0);
    ASSERT_EQ(2, Scripting::GetArrayLength(found));
    // The transform is the object's first component, so it precedes the scripts. It matches
    // through the class registered for its native type, the other through its script instance.
    EXPECT_EQ(ScriptRuntime::ClassOf<TransformScript>(), Scripting::GetObjectClass(Scripting::GetArrayElementPointer(found, 0)));
    EXPECT_EQ(ScriptRuntime::ClassOf<ProbeImplementation>(), Scripting::GetObjectClass(Scripting::GetArrayElementPointer(found, 1)));
    // TransformScript is an engine type, so this takes the direct query rather than the general
    // search.
    EXPECT_EQ(TransformOf(gameObject), Scripting::GetCachedPtr(ComponentSearch::GetComponentFastPath(*gameObject, TypeObject(ScriptRuntime::ClassOf<TransformScript>()))));
}

TEST_F(ComponentSearchTest, ANullTypeAndALoadingHierarchyAreExceptions)
{
    GameObject* root = MakeActiveGameObject("root");
    ScriptingExceptionPtr exception = nullptr;
    ComponentSearchRecord record;
    // The type is left null, which Search reports before it looks at the game object.
    record.gameObject = root;
    EXPECT_EQ(nullptr, ComponentSearch::Search(record, &exception));
    ASSERT_NE(nullptr, exception);
    EXPECT_EQ("ArgumentException", ClassNameOf(exception));
    EXPECT_EQ("Type cannot be null.", MessageOf(exception));

    // A transform with no game object below root imitates a hierarchy that is still loading.
    Transform* orphan = NewObject<Transform>();
    orphan->ResetToDefaults();
    orphan->SetParent(TransformOf(root));
    exception = nullptr;
    // root carries no Findable, so the walk goes on to its children and meets the orphan, where
    // the exception is prepared.
    Search(root, ScriptRuntime::ClassOf<Findable>(), true, false, true, 0, &exception);
    ASSERT_NE(nullptr, exception);
    EXPECT_EQ("InvalidOperationException", ClassNameOf(exception));
    EXPECT_EQ("Accessing game object transform hiearchy before loading of scene has completed. This is not allowed.", MessageOf(exception));
    // Detached before it is destroyed, so root does not keep a destroyed transform among its
    // children.
    orphan->SetParent(nullptr);
    Object::DestroyPersistentAware(orphan);
}

TEST_F(ComponentSearchTest, FillingAListSetsItsSizeToTheNumberFound)
{
    GameObject* gameObject = MakeActiveGameObject("listed");
    AddScript<Findable>(gameObject);
    auto list = ScriptRuntime::New<System::Collections::Generic::List<ScriptRuntime::Ref<ScriptRuntime::Object>>>();
    // Five entries guarantee an items array longer than the single match, so the fill reuses the
    // array and has to lower the size from 5 to 1.
    for (int i = 0; i < 5; ++i)
        list->Add(nullptr);
    // Read after the Add calls, so that the difference checked below comes from the fill alone.
    const int32_t version = list->_version;
    ComponentSearchRecord record;
    record.gameObject = gameObject;
    record.type = TypeObject(ScriptRuntime::ClassOf<Findable>());
    record.resultList = list.Get();
    // The null result is the normal outcome for a list search; the matches are in the list. The
    // exception pointer may be null too.
    EXPECT_EQ(nullptr, ComponentSearch::Search(record, nullptr));
    EXPECT_EQ(1, list->Count());
    EXPECT_EQ(version + 1, list->_version);
    EXPECT_EQ(ScriptRuntime::ClassOf<Findable>(), Scripting::GetObjectClass((*list)[0].Get()));
}
} // namespace
