// The small records: type references, keyed index lists and the RGBA colour.

#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/MeshBuilding/Core/ColorRecords.h"
#include "ScriptApi/MeshBuilding/Core/CoreRecordsTestSupport.h"
#include "ScriptApi/MeshBuilding/Core/Edge.h"
#include "ScriptApi/MeshBuilding/Core/GroupedEdge.h"
#include "ScriptApi/MeshBuilding/Core/SerializableTypeReference.h"

namespace
{
using namespace Nuvro::MeshBuilding;
using namespace Nuvro::MeshBuilding::TestSupport;
using ScriptRuntime::Ref;

// Gives each test its own script domain. Script objects must be created inside the test body,
// after SetUp, and local references are gone before TearDown shuts the runtime down.
class MeshBuildingSmallRecordsTest : public ::testing::Test
{
protected:
    void SetUp() override { ScriptRuntime::InitializeDomain("Small Records Tests"); }
    void TearDown() override { ScriptRuntime::Shutdown(); }
};

ListRef<int32_t> IntList(std::initializer_list<int32_t> values)
{
    ListRef<int32_t> list = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
    for (int32_t value : values)
        list->Add(value);
    return list;
}

// Covers both searches and a miss, then a round trip through the stored name.
TEST_F(MeshBuildingSmallRecordsTest, TypeReferencesFindTypesByName)
{
    const struct
    {
        const char* name;
        ScriptRuntime::Class* expected;
    } cases[] = {
        {"Nuvro.MeshBuilding.Edge", ScriptRuntime::ClassOf<Edge>()},  // the package's own, no assembly
        {"System.String", ScriptRuntime::ClassOf<System::String>()},  // the core library's
        {"Nuvro.MeshBuilding.NoSuchThing", nullptr},
    };
    for (const auto& c : cases)
    {
        Ref<SerializableTypeReference> reference = ScriptRuntime::New<SerializableTypeReference>();
        reference->typeName = System::String::New(c.name);
        // An unknown name must also raise nothing; the miss shows only as a null type.
        EXPECT_EQ("", ScriptRuntime::ScriptExceptionRaisedBy([&] { reference->ResolveType(); })) << c.name;
        EXPECT_EQ(c.expected, reference->type().Get() != nullptr ? ScriptRuntime::ClassFromTypeObject(reference->type().Get()) : nullptr) << c.name;
    }
    // The stored name gives the same type back.
    Ref<SerializableTypeReference> stored =
        SerializableTypeReference::Create(Ref<System::Type>(static_cast<System::Type*>(ScriptRuntime::GetTypeObject(ScriptRuntime::ClassOf<KeyedIndexList>()))));
    stored->StoreName();
    Ref<SerializableTypeReference> fresh = ScriptRuntime::New<SerializableTypeReference>();
    fresh->typeName = stored->typeName;
    fresh->ResolveType();
    // Compares the type objects themselves, so the same class has to give the same object on both
    // sides.
    EXPECT_EQ(stored->type().Get(), fresh->type().Get()) << stored->typeName->ToUtf8();
    // A reference built without a type holds null, which StoreName refuses.
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([] { ScriptRuntime::New<SerializableTypeReference>()->StoreName(); }));
}

// a and b share one key object but have different indexes, while c has the same indexes as a and a
// separate Edge with the same values. Only identity of the key can explain both results.
TEST_F(MeshBuildingSmallRecordsTest, KeyedIndexListsAreEqualByTheIdentityOfTheirKey)
{
    Ref<ScriptRuntime::Object> key(Edge::New(1, 2).Get());
    Ref<KeyedIndexList> a = KeyedIndexList::New(key, IntList({1, 2}));
    Ref<KeyedIndexList> b = KeyedIndexList::New(key, IntList({7}));
    Ref<KeyedIndexList> c = KeyedIndexList::New(Ref<ScriptRuntime::Object>(Edge::New(1, 2).Get()), IntList({1, 2}));
    EXPECT_TRUE(a->Equals(b));
    EXPECT_EQ(a->GetHashCode(), b->GetHashCode()) << "equal lists hash alike";
    EXPECT_FALSE(a->Equals(c)) << "equal but distinct keys";
    EXPECT_FALSE(a->Equals(static_cast<ScriptRuntime::Object*>(nullptr)));
    // The key is an object of another class, so even the list's own key is not equal to the list.
    EXPECT_FALSE(a->Equals(key.Get()));
    // Null, empty and single-element lists all fall short of multiple indexes.
    for (const ListRef<int32_t>& indexes : {ListRef<int32_t>(), IntList({}), IntList({3})})
        EXPECT_FALSE(KeyedIndexList::New(key, indexes)->hasMultipleIndexes());
    EXPECT_TRUE(a->hasMultipleIndexes());

    ListRef<Ref<KeyedIndexList>> lists = ScriptRuntime::New<System::Collections::Generic::List<Ref<KeyedIndexList>>>();
    lists->Add(a);
    lists->Add(b);
    ListRef<int32_t> all = KeyedIndexList::AllIndexes(lists);
    // Indexes come out list by list, in the order the lists were added.
    EXPECT_EQ((std::vector<int32_t>{1, 2, 7}), std::vector<int32_t>(all->begin(), all->end()));
    // The first vertex of each group the indexes touch.
    Ref<KeyedIndexList> distinct = KeyedIndexList::New(key, IntList({3, 1, 2}))->DistinctByGroup(Groups({{0, 1}, {2, 3}}));
    EXPECT_EQ(key.Get(), distinct->key().Get());
    // Vertexes 3 and 2 both lie in {2, 3} and vertex 1 lies in {0, 1}, so three indexes reduce to
    // two.
    EXPECT_EQ(2, distinct->indexes->Count());
}

// Gives each channel a different value so that a swapped pair would fail. These values are exact
// in binary, which allows comparing without a tolerance.
TEST_F(MeshBuildingSmallRecordsTest, RGBAColorsKeepTheirChannels)
{
    const NuvroEngine::Color color = ScriptRuntime::New<RGBAColor>(0.5f, 0.25f, 1.0f, 0.0f)->ToColor();
    EXPECT_EQ((std::vector<float>{0.5f, 0.25f, 1, 0}), (std::vector<float>{color.r, color.g, color.b, color.a}));
    // Without arguments all channels start at zero, alpha included.
    Ref<RGBAColor> none = ScriptRuntime::New<RGBAColor>();
    EXPECT_EQ(0.0f, none->r + none->g + none->b + none->a);
    Ref<RGBAColor> made = RGBAColor::Create(0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_EQ(0.4f, made->a);
}
} // namespace
