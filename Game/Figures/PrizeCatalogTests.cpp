// The prize catalog's look-ups, first in list order.

#include "Game/Figures/PrizeCatalog.h"

#include <gtest/gtest.h>

#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using Game::Figures::PrizeCatalog;
using Game::Figures::PrizeEntry;
using ScriptRuntime::Ref;

class PrizeCatalogTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        // Registered after the base SetUp has prepared the runtime and before the test creates its
        // catalog as a scriptable object.
        RegisterScriptableObjectInternalCalls();
    }
    // Makes an entry that is not yet in any catalog; the test adds it itself and so decides the
    // list order.
    static Ref<PrizeEntry> Entry(int32_t id, int32_t value)
    {
        Ref<PrizeEntry> entry = ScriptRuntime::New<PrizeEntry>();
        entry->Id = id;
        entry->Value = value;
        return entry;
    }
};

TEST_F(PrizeCatalogTest, EntriesAreFoundByIdFirstInListOrderAndUnknownIdsGiveNoneInTheirPlace)
{
    Ref<PrizeCatalog> catalog = NuvroEngine::ScriptableObject::CreateInstance<PrizeCatalog>();
    EXPECT_EQ(nullptr, catalog->GetById(1)) << "an empty catalog";
    Ref<PrizeEntry> first = Entry(1, 10);
    // Shares id 1 with the first entry, so only the list order decides which of the two is found.
    Ref<PrizeEntry> twin = Entry(1, 20);
    Ref<PrizeEntry> other = Entry(2, 30);
    catalog->Entries->Add(first);
    catalog->Entries->Add(twin);
    catalog->Entries->Add(other);

    EXPECT_EQ(first.Get(), catalog->GetById(1).Get());
    EXPECT_EQ(nullptr, catalog->GetById(3));
    // The ids are in a different order from the list and include an unknown one: the result is
    // other, none, first, which shows that it follows the ids.
    const std::vector<Ref<PrizeEntry>> found = catalog->GetByIds({2, 3, 1});
    ASSERT_EQ(3u, found.size());
    EXPECT_EQ(other.Get(), found[0].Get());
    EXPECT_EQ(nullptr, found[1]);
    EXPECT_EQ(first.Get(), found[2].Get());
    EXPECT_TRUE(catalog->GetByIds({}).empty());

    // Removes the list itself, which is a different case from the empty list checked at the start.
    catalog->Entries = nullptr;
    EXPECT_EQ(nullptr, catalog->GetById(1)) << "no list";
    NuvroEngine::Object::DestroyImmediate(catalog.Get());
}
} // namespace
