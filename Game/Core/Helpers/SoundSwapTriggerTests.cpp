// The sound swap trigger's choice of its current pair when it starts: the lowest index whose
// object before the swap is shown in the hierarchy (one under a hidden parent is not), none
// keeping the current pair; and the swap of the chosen pair.

#include "Game/Core/Helpers/SoundSwapTrigger.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using Game::Core::SoundSwapTrigger;
using Game::Core::SwapEntry;
using ScriptRuntime::Ref;

// Runs the trigger as a real script component, with game objects made through the script side and
// kept in m_Objects.
class SoundSwapTriggerTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        // The image name has to be in the list before the base SetUp runs; the trigger's class is
        // registered under this library.
        m_MoreImages.push_back("Game.Core.dll");
        ScriptLoopTest::SetUp();
        m_Trigger = &ScriptOf<SoundSwapTrigger>(AddScript<SoundSwapTrigger>("trigger"));
    }
    void TearDown() override
    {
        // Objects made through the script side are destroyed here, while the script loop is still
        // up. The base TearDown comes last.
        for (Ref<NuvroEngine::GameObject>& object : m_Objects)
            NuvroEngine::Object::DestroyImmediate(object.Get());
        m_Objects.clear();
        DestroyCreatedGameObjects();
        ScriptLoopTest::TearDown();
    }
    Ref<NuvroEngine::GameObject> Object(bool active)
    {
        Ref<NuvroEngine::GameObject> object = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("part"));
        object->SetActive(active);
        m_Objects.push_back(object);
        return object;
    }
    // The second object starts hidden, so a test can see that the swap is what shows it.
    Ref<SwapEntry> Entry(Ref<NuvroEngine::GameObject> before)
    {
        Ref<SwapEntry> entry = ScriptRuntime::New<SwapEntry>();
        entry->Before = std::move(before);
        entry->After = Object(false);
        return entry;
    }
    // Keeps the list order as index order, which decides the choice. An empty list gives an array
    // of length zero, not a null reference.
    void SetEntries(std::initializer_list<Ref<SwapEntry>> entries)
    {
        m_Trigger->Entries = ScriptRuntime::NewArray<Ref<SwapEntry>>(static_cast<int32_t>(entries.size()));
        int32_t i = 0;
        for (const Ref<SwapEntry>& entry : entries)
            (*m_Trigger->Entries)[i++] = entry;
    }

    SoundSwapTrigger* m_Trigger = nullptr;
    std::vector<Ref<NuvroEngine::GameObject>> m_Objects;
};

TEST_F(SoundSwapTriggerTest, TheLowestEntryShownInTheHierarchyBecomesCurrent)
{
    Ref<NuvroEngine::GameObject> hiddenParent = Object(false);
    Ref<NuvroEngine::GameObject> underHidden = Object(true);
    // From here on the child is active by its own flag but not in the hierarchy, which is the
    // difference this test is about.
    underHidden->transform()->set_parent(hiddenParent->transform());
    Ref<SwapEntry> off = Entry(Object(false));
    Ref<SwapEntry> hidden = Entry(underHidden);
    Ref<SwapEntry> first = Entry(Object(true));
    Ref<SwapEntry> second = Entry(Object(true));
    // Index 0 is off and index 1 sits under a hidden parent, so index 2 is the first match. Index
    // 3 would qualify too, and shows that the search stops at the first.
    SetEntries({off, hidden, first, second});
    m_Trigger->SelectActiveEntry();
    EXPECT_EQ(first, m_Trigger->Current) << "active itself under a hidden parent does not count";
}

TEST_F(SoundSwapTriggerTest, NoQualifyingEntryKeepsTheCurrentOne)
{
    Ref<SwapEntry> kept = Entry(Object(true));
    m_Trigger->Current = kept;
    // Two ways to find nothing: no entries at all, then one entry whose first object is hidden.
    // Neither may clear Current.
    SetEntries({});
    m_Trigger->SelectActiveEntry();
    EXPECT_EQ(kept, m_Trigger->Current);
    SetEntries({Entry(Object(false))});
    m_Trigger->SelectActiveEntry();
    EXPECT_EQ(kept, m_Trigger->Current);
}

TEST_F(SoundSwapTriggerTest, ASilentSwapHidesTheBeforeAndShowsTheAfterOfTheCurrentEntry)
{
    Ref<SwapEntry> entry = Entry(Object(true));
    SetEntries({entry});
    m_Trigger->SelectActiveEntry();
    // Silent, so the swap never asks for the sound player.
    m_Trigger->Swap(true);
    EXPECT_FALSE(entry->Before->activeSelf());
    EXPECT_TRUE(entry->After->activeSelf());
    // The swap has hidden the only candidate, so this second selection finds nothing and must
    // leave Current as it was.
    m_Trigger->SelectActiveEntry();
    EXPECT_EQ(entry, m_Trigger->Current) << "the choice stays after the swap";
}
} // namespace
