// Clones of game objects that carry script behaviours: each cloned behaviour hosts a new
// instance of its source's script class with the source's field values, whether the
// script was given as an asset or by class alone.

#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Nova/NovaBehaviourTestSupport.h"
#include "Runtime/Nova/ScriptFieldSerialization.h"
#include "Runtime/Nova/ScriptTransferHandlers.h"
#include "Runtime/Transform/Transform.h"

namespace NovaBehaviourCloneTestClasses
{
using NovaBehaviourTestClasses::Note;

// Awake notes the charge as well as its own name, so one entry in the call list shows both that
// the script woke and which value the field held at that moment.
class Carried : public NovaTestClasses::NovaBehaviourScript
{
public:
    void Awake() { Note("Awake " + std::to_string(m_Charge)); }
    int32_t m_Charge;
};
} // namespace NovaBehaviourCloneTestClasses

using namespace NovaBehaviourCloneTestClasses;

NUVRO_SCRIPT_CLASS(Carried, NovaTestClasses::NovaBehaviourScript, NovaTestClasses::kGameImage, "Game", "Carried")
{
    c.Field("m_Charge", &Carried::m_Charge);
    c.Method("Awake", &Carried::Awake);
}

namespace
{
// Logged while the clone, not yet renamed, reads its source's data.
constexpr const char* kMissingScriptText = "The referenced script on this Behaviour (Game Object 'carrier') is missing!";

class NovaBehaviourCloneTest : public NovaBehaviourTest
{
protected:
    void SetUp() override
    {
        NovaBehaviourTest::SetUp();
        RegisterScriptTransferHandlers();
    }
    // The handler tables are released only after the base fixture has torn down, so they are still
    // in place for whatever that teardown destroys.
    void TearDown() override
    {
        NovaBehaviourTest::TearDown();
        ReleaseScriptTransferHandlerTables();
    }
    // Returns the first behaviour in component order, or null when there is none. A second
    // behaviour on the same object would go unnoticed, so these tests put one on each holder.
    static NovaBehaviour* BehaviourOn(GameObject& gameObject)
    {
        for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
            if (Nuvro::Component* component = gameObject.GetComponentAt(i); component != nullptr && component->Is<NovaBehaviour>())
                return static_cast<NovaBehaviour*>(component);
        return nullptr;
    }
    // The casts are unchecked: the caller must already know that the behaviour has a live instance
    // and that its class is Carried.
    static Carried* CarriedOf(const NovaBehaviour& behaviour) { return static_cast<Carried*>(static_cast<ScriptRuntime::Object*>(behaviour.GetInstance())); }
};

TEST_F(NovaBehaviourCloneTest, ACloneHostsANewInstanceOfTheSourcesScriptWithItsFields)
{
    struct Case
    {
        const char* name;
        bool byAsset;
        bool childOfClonedRoot;
    };
    const Case cases[] = {
        {"script given by class", false, false},
        {"script given as an asset", true, false},
        {"script behaviour on a child of the cloned object", false, true},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        GameObject* root = MakeActiveGameObject("carrier");
        GameObject* holder = root;
        if (row.childOfClonedRoot)
        {
            holder = MakeGameObject("child", TransformOf(root));
            holder->SetActive(true);
        }
        NovaBehaviour* source = nullptr;
        if (row.byAsset)
        {
            NovaScript* script = MakeScript("Carried");
            source = NewObject<NovaBehaviour>();
            // The script is set by the asset's instance ID before the behaviour joins its game
            // object, whereas the other branch goes through AddScript. Both must reach the same
            // state, a live instance, before the cloning starts.
            source->GetManagedReference().SetScriptByID(*source, script->GetInstanceID(), nullptr);
            holder->AppendComponent(source);
        }
        else
            source = AddScript<Carried>(holder);
        ASSERT_TRUE(source->HasLiveInstance());
        // Set on the source's instance after it was made, so a clone that merely built a new
        // instance would not show 7.
        CarriedOf(*source)->m_Charge = 7;
        // Drops whatever was noted while the source was set up, leaving only the clone's calls for
        // the comparison below.
        TakeCalls();

        LogCapture log;
        GameObject* clone = static_cast<GameObject*>(CloneObject(*root));
        ASSERT_NE(nullptr, clone);
        GameObject* cloneHolder = clone;
        if (row.childOfClonedRoot)
        {
            // The count is asserted first because the next line indexes the child list without a
            // check.
            ASSERT_EQ(1u, TransformOf(clone)->GetChildrenInternal().size());
            cloneHolder = TransformOf(clone)->GetChildrenInternal()[0]->GetGameObject();
        }
        NovaBehaviour* cloned = BehaviourOn(*cloneHolder);
        ASSERT_NE(nullptr, cloned);
        ASSERT_NE(source, cloned);
        ASSERT_TRUE(cloned->HasLiveInstance()) << "the clone hosts a script instance";
        EXPECT_EQ(ScriptRuntime::ClassOf<Carried>(), cloned->GetClass());
        EXPECT_NE(source->GetInstance(), cloned->GetInstance());
        EXPECT_EQ(source->GetManagedReference().GetScriptID(), cloned->GetManagedReference().GetScriptID());
        EXPECT_EQ(7, CarriedOf(*cloned)->m_Charge) << "the fields come from the source";
        // The whole list is compared, so a second Awake fails as surely as a missing one, and an
        // Awake that ran before the fields were copied would note another number.
        EXPECT_EQ(std::vector<std::string>{"Awake 7"}, TakeCalls()) << "the clone wakes with the copied fields";
        EXPECT_EQ(0, log.Count(kMissingScriptText));
        DestroyObjectImmediate(clone);
    }
}

TEST_F(NovaBehaviourCloneTest, ABehaviourWithoutAScriptIsClonedWithoutOne)
{
    // The name has to be the one quoted in kMissingScriptText; with any other, the count of 1
    // expected below would be 0.
    GameObject* root = MakeActiveGameObject("carrier");
    root->AppendComponent(NewObject<NovaBehaviour>());
    LogCapture log;
    GameObject* clone = static_cast<GameObject*>(CloneObject(*root));
    ASSERT_NE(nullptr, clone);
    NovaBehaviour* cloned = BehaviourOn(*clone);
    ASSERT_NE(nullptr, cloned);
    EXPECT_FALSE(cloned->HasLiveInstance());
    // No script means no attempt to create an instance, so the only complaint expected is the
    // missing script one, logged exactly once.
    EXPECT_EQ(0, log.Count("Instance couldn't be created because type was null."));
    EXPECT_EQ(1, log.Count(kMissingScriptText)) << "as when such a behaviour is loaded";
    DestroyObjectImmediate(clone);
}
} // namespace
