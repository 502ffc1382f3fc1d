// The snapshot of what one client hands the other: figure records with their lists and
// int32 lists come back equal, a record of a class it does not know is refused both ways,
// and the records' defaults.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Game/Online/BinarySnapshot.h"
#include "Game/Online/FigureRecord.h"
#include "Game/Online/SocialRecords.h"
#include "Game/Online/SyncAction.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using Game::Online::BinarySnapshot;
using Game::Online::FigureRecord;
using Game::Online::InventoryStackRecord;
using ScriptRuntime::Ref;
using IntList = System::Collections::Generic::List<int32_t>;
using FigureList = System::Collections::Generic::List<Ref<FigureRecord>>;

// The helpers turn vectors into script lists and back, so that the tests compare contents and
// order instead of list objects.
class BinarySnapshotTest : public ScriptLoopTest
{
protected:
    static Ref<IntList> Ints(std::vector<int32_t> values)
    {
        Ref<IntList> list = ScriptRuntime::New<IntList>();
        for (int32_t value : values)
            list->Add(value);
        return list;
    }
    static std::vector<int32_t> Values(IntList* list)
    {
        std::vector<int32_t> values;
        for (int32_t i = 0; i < list->Count(); ++i)
            values.push_back((*list)[i]);
        return values;
    }
};

TEST_F(BinarySnapshotTest, RecordDefaults)
{
    Ref<FigureRecord> figure = ScriptRuntime::New<FigureRecord>();
    EXPECT_EQ(figure->DefinitionId, -1);
    EXPECT_EQ(figure->ValueA, 1);
    EXPECT_EQ(figure->Bonus, 0);
    EXPECT_EQ(figure->EquippedItemId, -1);
    EXPECT_EQ(figure->ValueB, -1);
    // Both lists exist from the start, so a reader can ask for their count without a null check.
    EXPECT_EQ(figure->ListA->Count(), 0);
    EXPECT_EQ(figure->ListB->Count(), 0);
    Ref<InventoryStackRecord> stack = ScriptRuntime::New<InventoryStackRecord>();
    EXPECT_EQ(stack->ItemId, -1);
    EXPECT_EQ(stack->Count, 1);
}

TEST_F(BinarySnapshotTest, AFigureRecordCopiesItsLists)
{
    Ref<IntList> abilities = Ints({4, 8});
    Ref<FigureRecord> figure = ScriptRuntime::New<FigureRecord>();
    figure->SetListA(abilities.Get());
    // A null list is allowed and must leave an empty list in the record, not a null one.
    figure->SetListB(nullptr);
    // Added after the list was handed over: a record sharing the caller's list would show 4, 8, 15
    // below.
    abilities->Add(15);
    EXPECT_EQ(Values(figure->ListA.Get()), (std::vector<int32_t>{4, 8}));
    EXPECT_EQ(figure->ListB->Count(), 0);
}

// Every figure gets values that depend on its index, so that two fields swapped, or two figures
// out of order, would show up. Figure 3, for example, has definition 103, ValueA 13, ListA {3, 4},
// Bonus 9, EquippedItemId 43 and ValueB 2.
TEST_F(BinarySnapshotTest, ATeamOfFigureRecordsAndAnIndexListComeBackEqual)
{
    Ref<FigureList> team = ScriptRuntime::New<FigureList>();
    for (int32_t i = 0; i < 6; ++i)
    {
        Ref<FigureRecord> figure = ScriptRuntime::New<FigureRecord>();
        figure->DefinitionId = 100 + i;
        figure->ValueA = 10 + i;
        figure->SetListA(Ints({i, i + 1}).Get());
        // An empty list next to a filled one checks that empty lists survive the trip and that
        // ListA and ListB are not exchanged.
        figure->SetListB(Ints({}).Get());
        figure->Bonus = i * 3;
        // Figure 2 has no item, so -1 is also read back from the middle of the team and not only
        // as a default.
        figure->EquippedItemId = i == 2 ? -1 : 40 + i;
        // Runs from -1 to 4, which takes in a negative value and zero.
        figure->ValueB = i - 1;
        team->Add(figure);
    }
    Ref<ScriptRuntime::Object> read = BinarySnapshot::Deserialize(BinarySnapshot::Serialize(team.Get()));
    // The class is asserted before the cast, because the static_cast below checks nothing itself
    // and a wrong class must end the test here.
    ASSERT_EQ(ScriptRuntime::GetObjectClass(read.Get()), ScriptRuntime::ClassOf<FigureList>());
    auto* figures = static_cast<FigureList*>(read.Get());
    ASSERT_EQ(figures->Count(), 6);
    for (int32_t i = 0; i < 6; ++i)
    {
        FigureRecord& figure = *(*figures)[i];
        EXPECT_EQ(figure.DefinitionId, 100 + i);
        EXPECT_EQ(figure.ValueA, 10 + i);
        EXPECT_EQ(Values(figure.ListA.Get()), (std::vector<int32_t>{i, i + 1}));
        EXPECT_EQ(figure.ListB->Count(), 0);
        EXPECT_EQ(figure.Bonus, i * 3);
        EXPECT_EQ(figure.EquippedItemId, i == 2 ? -1 : 40 + i);
        EXPECT_EQ(figure.ValueB, i - 1);
    }

    // Here the int32 list is the root of the graph rather than a field of a record. Its values are
    // unsorted and include 0, so lost order or a dropped zero would be noticed.
    Ref<ScriptRuntime::Object> indexes = BinarySnapshot::Deserialize(BinarySnapshot::Serialize(Ints({2, 0, 5}).Get()));
    ASSERT_EQ(ScriptRuntime::GetObjectClass(indexes.Get()), ScriptRuntime::ClassOf<IntList>());
    EXPECT_EQ(Values(static_cast<IntList*>(indexes.Get())), (std::vector<int32_t>{2, 0, 5}));
}

TEST_F(BinarySnapshotTest, TheSocialRecordsTravel)
{
    // The request stands for the social records: it mixes a string field with integers, and all
    // three are set to values that can be told apart after reading.
    Ref<Game::Online::FriendRequest> request = ScriptRuntime::New<Game::Online::FriendRequest>();
    request->senderId = System::String::New("ABCDEFGHJKLM");
    request->state = 1;
    request->Level = 7;
    Ref<ScriptRuntime::Object> read = BinarySnapshot::Deserialize(BinarySnapshot::Serialize(request.Get()));
    ASSERT_EQ(ScriptRuntime::GetObjectClass(read.Get()), ScriptRuntime::ClassOf<Game::Online::FriendRequest>());
    auto* copy = static_cast<Game::Online::FriendRequest*>(read.Get());
    EXPECT_EQ(System::String::Utf8Of(copy->senderId), "ABCDEFGHJKLM");
    EXPECT_EQ(copy->state, 1);
    EXPECT_EQ(copy->Level, 7);
}

TEST_F(BinarySnapshotTest, ARecordItDoesNotKnowIsRefused)
{
    // PendingAction is not in the snapshot's class table, so writing it must already fail and no
    // bytes come out.
    Ref<Game::Online::PendingAction> action = ScriptRuntime::New<Game::Online::PendingAction>(Game::Online::SyncActionKind::UseAbility);
    EXPECT_THROW(BinarySnapshot::Serialize(action.Get()), ScriptRuntime::ScriptException);
    // A stream naming a known class under another library is refused too: the name of the
    // payload's library is changed in its bytes, keeping its length.
    std::vector<uint8_t> bytes = BinarySnapshot::Serialize(Ints({1}).Get());
    // The int32 list is registered under this library, so its bytes must contain the name.
    const std::string library = "mscorlib";
    auto at = std::search(bytes.begin(), bytes.end(), library.begin(), library.end());
    // Without a match the iterator would be the end of the bytes, and the write below would go
    // past them.
    ASSERT_NE(at, bytes.end());
    *at = 'X';
    // The bytes now name Xscorlib. As the length is unchanged, the rest of the stream still lines
    // up, and the refusal comes from the library name alone.
    EXPECT_THROW(BinarySnapshot::Deserialize(bytes), ScriptRuntime::ScriptException);
}
} // namespace
