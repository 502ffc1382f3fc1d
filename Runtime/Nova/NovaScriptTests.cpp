/*
 * Checks the script asset from its stored form to its resolved class. Assets are made from a class
 * or from names, written and read back in two ways, then resolved through the script manager to a
 * shared cache. Further tests look assets up by qualified name and compare the execution orders of
 * engine types and script hosts. Resolving needs a manager, so the tests that rely on it call
 * MakeManager first; the test of older stored data works on the fields alone.
 */
#include "Runtime/Nova/NovaScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Nova/NovaTestGameClasses.h"
#include "Runtime/Nova/NovaTestSupport.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"

namespace
{
using ScriptRuntime::ClassOf;

// A script asset as stored before the assembly name was part of it.
struct StoredWithoutAssembly
{
    core::string name{kMemString};
    int32_t order = 4;
    Hash128 hash;
    core::string className{"Player", kMemString};
    core::string nameSpace{"Game", kMemString};

    // One field list serves both the type tree and the byte stream, so the two cannot disagree. It
    // ends where a current asset would go on with m_AssemblyName.
    template<typename Fields>
    void Transfer(Fields& fields)
    {
        fields.String("m_Name", name);
        fields.Basic("m_ExecutionOrder", order);
        fields.Value("m_PropertiesHash", hash);
        fields.String("m_ClassName", className);
        fields.String("m_Namespace", nameSpace);
    }
};

// Adds nothing to the base fixture. Tests call MakeManager themselves, one of them several times
// with different assembly lists.
class NovaScriptTest : public NovaTest
{
};

TEST_F(NovaScriptTest, ARuntimeAssetNamesANestedClassByItsPath)
{
    MakeManager();
    NovaScript* script = CreateRuntimeNovaScript(ClassOf<NovaTestClasses::Inner>());
    ASSERT_NE(nullptr, script);
    EXPECT_STREQ("Outer/Middle/Inner", script->GetScriptClassName().c_str());
    EXPECT_STREQ("Game", script->GetNamespace().c_str());
    EXPECT_STREQ(NovaTestClasses::kGameImage, script->GetAssemblyName().c_str());
    // Namespace and class path are joined by a dot, while the slashes between nesting levels stay:
    // "Game" and "Outer/Middle/Inner" give this text.
    EXPECT_STREQ("Game.Outer/Middle/Inner", script->GetScriptFullClassName().c_str());
    EXPECT_EQ(ClassOf<NovaTestClasses::Inner>(), script->GetScriptClass());
    EXPECT_EQ(script, FindNovaScriptForClass(m_Manager->GetScripts(), ClassOf<NovaTestClasses::Inner>()));
    // The asset entered the manager's list by being created; the test never adds it.
    EXPECT_EQ(1u, m_Manager->GetScripts().size());

    // A second asset with those names resolves to the same class and cache.
    NovaScript* again = MakeScript("Outer/Middle/Inner");
    // Caches are keyed by class and not by asset, so two assets naming one class share a record.
    EXPECT_EQ(script->GetScriptCache(), again->GetScriptCache());
    EXPECT_EQ(nullptr, CreateRuntimeNovaScript(nullptr));
}

TEST_F(NovaScriptTest, AllFiveFieldsSurviveAWriteAndRead)
{
    MakeManager();
    NovaScript* source = MakeScript("Player", "Game", NovaTestClasses::kGameImage, 9);
    Hash128 hash;
    // The two halves differ, so a lost or swapped half would show in the comparison after reading.
    hash.u64[0] = 0x0123456789abcdefull;
    hash.u64[1] = 42;
    source->SetPropertiesHash(hash);

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBytes(*source, bytes, 0);
    TypeTree tree;
    BuildTypeTreeForObject(*source, tree, 0);
    std::vector<std::string> fields;
    // Walks the direct children of the root, giving each field's name and type in stored order;
    // m_Name comes before the five script fields.
    for (TypeTreeIterator child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
        fields.push_back(std::string(child.GetName()) + ":" + child.GetTypeName());
    EXPECT_EQ((std::vector<std::string>{"m_Name:string", "m_ExecutionOrder:int", "m_PropertiesHash:Hash128", "m_ClassName:string", "m_Namespace:string",
                                        "m_AssemblyName:string"}),
              fields);

    NovaScript* streamed = NewObject<NovaScript>();
    // This read takes the bytes in the current layout without a tree, while the checked read below
    // is guided by the tree. Both must give the same values.
    ReadObjectFromBytes(*streamed, bytes, 0);
    NovaScript* checked = NewObject<NovaScript>();
    ASSERT_TRUE(ReadObjectChecked(*checked, tree, bytes));
    for (NovaScript* target : {streamed, checked})
    {
        EXPECT_EQ(9, target->GetExecutionOrder());
        EXPECT_TRUE(target->GetPropertiesHash() == hash);
        EXPECT_STREQ("Player", target->GetScriptClassName().c_str());
        EXPECT_STREQ("Game", target->GetNamespace().c_str());
        EXPECT_STREQ(NovaTestClasses::kGameImage, target->GetAssemblyName().c_str());
    }
}

TEST_F(NovaScriptTest, StoredDataWithoutTheAssemblyNameLoadsWithItEmpty)
{
    StoredWithoutAssembly stored;
    TypeTree tree;
    {
        TypeTreeTransfer transfer(tree, 0, &stored, sizeof(stored));
        // The root carries the type name of the real asset, and the fields transferred before
        // EndField become its children.
        transfer.BeginField("Base", "NovaScript", &stored, 0);
        TypeTreeFields fields(transfer);
        stored.Transfer(fields);
        transfer.EndField();
    }
    StreamWriteTransfer writer;
    StreamWriteFields fields(writer);
    // The same object and field list now produce the bytes, so the tree built above describes them
    // exactly.
    stored.Transfer(fields);
    const std::vector<unsigned char>& written = writer.GetData();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(written.begin(), written.end());

    NovaScript* script = NewObject<NovaScript>();
    // Sets values that differ from the stored ones, to tell overwritten fields from untouched
    // ones: "Old" becomes "Player" and "Game", and "Old.dll" stays.
    script->SetNames("Old", "Old", "Old.dll");
    ASSERT_TRUE(ReadObjectChecked(*script, tree, bytes));
    EXPECT_EQ(4, script->GetExecutionOrder());
    EXPECT_STREQ("Player", script->GetScriptClassName().c_str());
    EXPECT_STREQ("Game", script->GetNamespace().c_str());
    EXPECT_STREQ("Old.dll", script->GetAssemblyName().c_str()) << "a field the data lacks keeps its value";
    NovaScript* fresh = NewObject<NovaScript>();
    ASSERT_TRUE(ReadObjectChecked(*fresh, tree, bytes));
    EXPECT_STREQ("", fresh->GetAssemblyName().c_str());
}

TEST_F(NovaScriptTest, ResolvingFollowsTheLoadModeAndTheAssemblyList)
{
    MakeManager();
    NovaScript* script = NewObject<NovaScript>();
    script->SetNames("Player", "Game", NovaTestClasses::kGameImage);
    script->OnLoaded(2);
    EXPECT_EQ(nullptr, script->GetScriptCache()) << "load mode bit 2 resolves nothing";
    // Resolves the class that the load above left unresolved.
    script->ApplyQualitySettings();
    ASSERT_NE(nullptr, script->GetScriptCache());
    EXPECT_EQ(ClassOf<NovaTestClasses::Player>(), script->GetScriptClass());

    NovaScriptCache* kept = script->GetScriptCache();
    // Replaces the manager with one that has no assemblies. The old cache outlives its former
    // manager because the asset holds a reference.
    MakeManager({}, {});
    script->RebuildScriptCache();
    EXPECT_EQ(kept, script->GetScriptCache()) << "without assemblies the old cache stays";

    MakeManager();
    // The name is in none of the registered classes, so the asset gets a cache with the missing
    // status rather than none.
    NovaScript* missing = MakeScript("Gone");
    ASSERT_NE(nullptr, missing->GetScriptCache()) << "a missing class still gets a cache";
    EXPECT_EQ(kScriptCacheClassMissing, missing->GetScriptCache()->status);
    EXPECT_TRUE(missing->QueryFlag12());
}

TEST_F(NovaScriptTest, AssetsAreFoundByQualifiedName)
{
    MakeManager();
    NovaScript* gamePlayer = MakeScript("Player", "Game");
    NovaScript* deepPlayer = MakeScript("Player", "A.B");
    NovaScript* ordered = MakeScript("Ordered", "");
    struct Case
    {
        const char* name;
        NovaScript* expected;
    };
    // "A.B.Player" means the name Player in the namespace A.B. "B.Player" finds nothing because
    // the whole namespace has to match, a leading dot asks for the empty namespace, and letter
    // case counts.
    const Case cases[] = {
        {"Game.Player", gamePlayer},
        {"Player", deepPlayer},  // any namespace: the first listed (the list is sorted by ID)
        {"A.B.Player", deepPlayer},
        {"B.Player", nullptr},
        {"Ordered", ordered},
        {".Ordered", ordered},
        {"game.player", nullptr},
        {"Missing", nullptr},
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.expected, FindNovaScriptByName(m_Manager->GetScripts(), test.name)) << test.name;
    // The "Player" row rests on this: the asset made later has the lower ID and so comes first in
    // the sorted list.
    ASSERT_LT(deepPlayer->GetInstanceID(), gamePlayer->GetInstanceID());
    Object::DestroyPersistentAware(deepPlayer);
    EXPECT_EQ(gamePlayer, FindNovaScriptByName(m_Manager->GetScripts(), "Player")) << "assets that are not loaded are skipped";
}

TEST_F(NovaScriptTest, TypesAndScriptHostsHaveAnExecutionOrder)
{
    EXPECT_EQ(TypeOrderTable::kNoLoadQueue, TypeOrderTable::GetLoadQueue(GameObject::GetTypeStatic()));
    EXPECT_EQ(0, TypeOrderTable::GetExecutionOrder(GameObject::GetTypeStatic()));
    // Sets load queue 20 and execution order -100 for the type, which the object queries below
    // rely on.
    TypeOrderTable::SetTypeOrder(Transform::GetTypeStatic(), 20, -100);
    EXPECT_EQ(20, TypeOrderTable::GetLoadQueue(Transform::GetTypeStatic()));
    // A type record that was never registered: setting its order is ignored, so the query answers
    // kNoLoadQueue and not 3.
    TypeRecord unregistered;
    TypeOrderTable::SetTypeOrder(&unregistered, 3, 3);
    EXPECT_EQ(TypeOrderTable::kNoLoadQueue, TypeOrderTable::GetLoadQueue(&unregistered));

    MakeManager();
    GameObject* owner = MakeGameObject("Owner");
    Transform* transform = TransformOf(owner);
    NovaTestClasses::ScriptHost* host = MakeHost(owner);
    // The host takes its order from the script it refers to, here 15, and not from its type.
    host->m_Reference.SetScriptByID(*host, MakeScript("Player", "Game", NovaTestClasses::kGameImage, 15)->GetInstanceID(), nullptr);
    NovaTestClasses::ScriptHost* empty = MakeHost(nullptr);
    EXPECT_EQ(-100, GetExecutionOrderOfObject(transform->GetInstanceID()));
    EXPECT_EQ(15, GetExecutionOrderOfObject(host->GetInstanceID()));
    EXPECT_EQ(0, GetExecutionOrderOfObject(empty->GetInstanceID()));
    // A game object is no script host, so the type passed in decides: Transform's -100 instead of
    // the 0 of GameObject.
    EXPECT_EQ(-100, GetExecutionOrderOfObject(owner->GetInstanceID(), Transform::GetTypeStatic())) << "the caller's type for a non-host";
    // Lower orders come first, and -100 is below 15.
    EXPECT_TRUE(CompareExecutionOrder(transform->GetInstanceID(), host->GetInstanceID()));
    // The ID is read before the object is destroyed; an ID that no longer names an object has
    // order 0.
    const int32_t gone = empty->GetInstanceID();
    Object::DestroyPersistentAware(empty);
    EXPECT_EQ(0, GetExecutionOrderOfObject(gone));
}
} // namespace
