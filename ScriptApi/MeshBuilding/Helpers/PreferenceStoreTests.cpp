// The preference store: typed and generic access, keys across tables, the save and load
// through the parallel lists, and the enumeration of the tables.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/FakeCoreCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/MeshBuilding/Helpers/PreferenceStore.h"

namespace
{
using namespace Nuvro::MeshBuilding;
using NuvroEngine::Color;
using ScriptRuntime::Ref;

// Gives each test a new script domain with faked log and scriptable-object calls, so stores can be
// created without the engine. Warnings land in m_Log, which starts empty because the test
// framework builds a new fixture object for each test.
class MeshBuildingPreferenceStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Preference Store Tests");
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        NuvroEngine::AddFakeLogCall(*m_Fakes, &m_Log);
        NuvroEngine::AddFakeScriptableObjectCalls(*m_Fakes);
    }
    void TearDown() override
    {
        // The fakes are dropped before the domain they were installed in shuts down.
        m_Fakes.reset();
        ScriptRuntime::Shutdown();
    }
    static Ref<System::String> Key(const char* text) { return System::String::New(text); }
    // Created through the faked engine calls rather than by plain construction, so the store comes
    // back with its tables in place.
    static Ref<PreferenceStore> NewStore() { return NuvroEngine::ScriptableObject::CreateInstance<PreferenceStore>(); }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::vector<std::string> m_Log;
};

TEST_F(MeshBuildingPreferenceStoreTest, TypedValuesReplaceAndKeysSpanTables)
{
    Ref<PreferenceStore> store = NewStore();
    // A missing key gives the fallback and must not be stored by the lookup; the count of 1
    // further down would show it.
    EXPECT_EQ(5, store->GetInt(Key("a"), 5));
    store->SetInt(Key("a"), 1);
    EXPECT_EQ(1, store->GetInt(Key("a"), 5));
    store->SetInt(Key("a"), 2);
    EXPECT_EQ(2, store->GetInt(Key("a"), 5));
    EXPECT_EQ(1, store->integers()->Count()) << "replaced, not added";

    store->SetBool(Key("k"), true);
    store->SetInt(Key("k"), 3);
    // The booleans hold k and the integers hold a and k, so 1 + 2 - 1 = 2; the subtraction takes
    // out a.
    EXPECT_EQ(2, store->booleans()->Count() + store->integers()->Count() - 1);
    EXPECT_TRUE(store->HasKey(Key("k")));
    store->DeleteKey(Key("k"));
    // The untyped HasKey looks in all six tables, so false here means both entries named k are
    // gone.
    EXPECT_FALSE(store->HasKey(Key("k")));
    EXPECT_EQ(0, store->booleans()->Count());
    // The key a is still there: deleting k left its neighbour alone.
    EXPECT_EQ(1, store->integers()->Count());

    Ref<NuvroEngine::Material> material = NuvroEngine::NewFakeEngineObject<NuvroEngine::Material>();
    store->SetMaterial(Key("m"), material);
    store->SetString(Key("s"), Key("text"));
    // The string should go and the material should stay, which is the difference from ClearAll
    // below.
    store->ClearValues();
    EXPECT_FALSE(store->HasKey(Key("s")));
    EXPECT_EQ(material.Get(), store->GetMaterial(Key("m"), nullptr).Get()) << "the materials stay";
    store->ClearAll();
    EXPECT_FALSE(store->HasKey(Key("m")));
}

TEST_F(MeshBuildingPreferenceStoreTest, GenericAccessByType)
{
    Ref<PreferenceStore> store = NewStore();
    store->Set<int32_t>(Key("n"), 4);
    store->Set<float>(Key("f"), 0.5f);
    // The value type is deduced here and picks the colour table, as the written type arguments do
    // above.
    store->Set(Key("c"), Color{1, 0, 0, 1});
    EXPECT_EQ(4, store->Get<int32_t>(Key("n"), 9));
    // The key f exists, but as a float. The integer lookup neither searches other tables nor
    // converts, so the fallback 9 comes back.
    EXPECT_EQ(9, store->Get<int32_t>(Key("f"), 9)) << "another table's key";
    EXPECT_EQ(0.5f, store->Get<float>(Key("f"), 0));
    EXPECT_EQ(1.0f, store->Get<Color>(Key("c"), Color{0, 0, 0, 0}).r);
    EXPECT_TRUE(store->HasKey<float>(Key("f")));
    EXPECT_FALSE(store->HasKey<int32_t>(Key("f")));
    // Supported types must not warn, even when the key is missing from their table.
    EXPECT_TRUE(m_Log.empty());

    // No table holds doubles, so the fallback comes back with a warning although n exists as an
    // integer.
    EXPECT_EQ(2.5, store->Get<double>(Key("n"), 2.5));
    ASSERT_EQ(1u, m_Log.size());
    EXPECT_NE(std::string::npos, m_Log[0].find("System.Double")) << m_Log[0];
    EXPECT_NE(std::string::npos, m_Log[0].find("n")) << m_Log[0];
    EXPECT_FALSE(store->HasKey<double>(Key("n")));
    store->Set<double>(Key("d"), 1.5);
    // The type is written out because a bare nullptr would not be deduced as a string reference.
    // The null string then warns and is not stored.
    store->Set<Ref<System::String>>(Key("s"), nullptr);
    // Get, HasKey and Set with a double warn once each and the null string adds the fourth.
    EXPECT_EQ(4u, m_Log.size()) << "each unsupported use warns";
    EXPECT_FALSE(store->HasKey(Key("d")));
    EXPECT_FALSE(store->HasKey(Key("s")));
}

TEST_F(MeshBuildingPreferenceStoreTest, SaveLoadAndEnumeration)
{
    Ref<PreferenceStore> store = NewStore();
    // One value of each kind under its own key, so a pair of lists that is missed or mixed up in
    // the save or load shows up below.
    store->SetBool(Key("b"), true);
    store->SetInt(Key("i"), 7);
    store->SetFloat(Key("f"), 0.25f);
    store->SetString(Key("s"), Key("text"));
    store->SetColor(Key("c"), Color{0, 1, 0, 1});
    Ref<NuvroEngine::Material> material = NuvroEngine::NewFakeEngineObject<NuvroEngine::Material>();
    store->SetMaterial(Key("m"), material);
    EXPECT_EQ(nullptr, store->integerKeys.Get()) << "no lists before the first save";
    store->OnBeforeSerialize();

    Ref<PreferenceStore> loaded = NewStore();
    // Assigning the list references takes the place of the engine's writing and reading. Both
    // stores then share the same lists, which is harmless because loading only reads them. The
    // lambda is generic because the lists differ in type.
    const auto copy = [](auto& to, const auto& from) { to = from; };
    copy(loaded->booleanKeys, store->booleanKeys), copy(loaded->booleanValues, store->booleanValues);
    copy(loaded->integerKeys, store->integerKeys), copy(loaded->integerValues, store->integerValues);
    copy(loaded->floatKeys, store->floatKeys), copy(loaded->floatValues, store->floatValues);
    copy(loaded->stringKeys, store->stringKeys), copy(loaded->stringValues, store->stringValues);
    copy(loaded->colorKeys, store->colorKeys), copy(loaded->colorValues, store->colorValues);
    copy(loaded->materialKeys, store->materialKeys), copy(loaded->materialValues, store->materialValues);
    loaded->OnAfterDeserialize();
    EXPECT_TRUE(loaded->GetBool(Key("b"), false));
    EXPECT_EQ(7, loaded->GetInt(Key("i"), 0));
    EXPECT_EQ(0.25f, loaded->GetFloat(Key("f"), 0));
    EXPECT_EQ("text", loaded->GetString(Key("s"), nullptr)->ToUtf8());
    EXPECT_EQ(1.0f, loaded->GetColor(Key("c"), Color{0, 0, 0, 0}).g);
    // Compared by address: the load has to bring back the same material object, not an equal one.
    EXPECT_EQ(material.Get(), loaded->GetMaterial(Key("m"), nullptr).Get());
    // A second load into the same object stops at the first duplicate key.
    EXPECT_EQ("System.ArgumentException", ScriptRuntime::ScriptExceptionRaisedBy([&] { loaded->OnAfterDeserialize(); }));

    auto tables = loaded->GetEnumerator();
    // The index is still -1, so there is no current table.
    EXPECT_EQ("System.InvalidOperationException", ScriptRuntime::ScriptExceptionRaisedBy([&] { tables->Current(); })) << "before the first step";
    std::vector<ScriptRuntime::Object*> seen;
    // MoveNext returns true for the indices 0 to 5 and false on reaching 6, so six tables are
    // collected.
    while (tables->MoveNext())
        seen.push_back(tables->Current().Get());
    // Written in the table order and compared by address, which checks both the order and that the
    // live tables are handed out.
    const std::vector<ScriptRuntime::Object*> expected = {loaded->booleans().Get(), loaded->integers().Get(), loaded->floats().Get(),
                                                          loaded->strings().Get(),  loaded->colors().Get(),   loaded->materials().Get()};
    EXPECT_EQ(expected, seen);
    // The loop left the index at 6, one past the last table, so Current raises again.
    EXPECT_EQ("System.InvalidOperationException", ScriptRuntime::ScriptExceptionRaisedBy([&] { tables->Current(); })) << "after the end";
}
} // namespace
