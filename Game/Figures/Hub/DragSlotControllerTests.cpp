// The paged figure list: pages show the list in order, an equal list only refreshes
// (keeping the mode), a new one replaces list and mode, nothing happens before set-up,
// and the page of an item is found and scrolled to.

#include "Game/Figures/Hub/DragSlotController.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using namespace Game::Collection;
using ScriptRuntime::Ref;

class DragSlotControllerTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        m_Host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("slots"));
        m_Slots = m_Host->AddComponent<DragSlotController>();
        m_Slots->ItemsPerPage = 2;
        for (int p = 0; p < 2; ++p)
        {
            Ref<SlotPage> page = m_Host->AddComponent<SlotPage>();
            page->Entries = ScriptRuntime::New<SlotPage::EntryList>();
            for (int e = 0; e < 2; ++e)
                page->Entries->Add(m_Host->AddComponent<SlotEntry>());
            m_Slots->Pages->Add(page);
        }
        for (int i = 0; i < 3; ++i)
            m_Figures.push_back(ScriptRuntime::New<Game::Figures::FigureInstance>(i + 1));
    }
    void TearDown() override
    {
        m_Figures.clear();
        m_Slots = nullptr;
        NuvroEngine::Object::DestroyImmediate(m_Host.Get());
        m_Host = nullptr;
        ScriptLoopTest::TearDown();
    }
    Ref<FigureList> List(const std::vector<int>& indices)
    {
        Ref<FigureList> list = ScriptRuntime::New<FigureList>();
        for (int i : indices)
            list->Add(m_Figures[static_cast<size_t>(i)]);
        return list;
    }
    // Each entry's figure as its index in m_Figures, -1 for none.
    std::vector<int> Shown()
    {
        std::vector<int> shown;
        for (int p = 0; p < m_Slots->Pages->Count(); ++p)
            for (int e = 0; e < (*m_Slots->Pages)[p]->Entries->Count(); ++e)
            {
                FigureRef figure = (*(*m_Slots->Pages)[p]->Entries)[e]->Figure;
                int at = -1;
                for (size_t i = 0; i < m_Figures.size(); ++i)
                    if (m_Figures[i].Get() == figure.Get())
                        at = static_cast<int>(i);
                shown.push_back(at);
            }
        return shown;
    }

    Ref<NuvroEngine::GameObject> m_Host;
    Ref<DragSlotController> m_Slots;
    std::vector<FigureRef> m_Figures;
};

TEST_F(DragSlotControllerTest, SetItemsShowsANewListAndOnlyRefreshesAnEqualOne)
{
    m_Slots->SetItems(List({0, 1, 2}), 1, 0, false);
    EXPECT_EQ((std::vector<int>{-1, -1, -1, -1}), Shown()) << "before set-up nothing changes";
    EXPECT_EQ(0, m_Slots->Items->Count());

    m_Slots->IsSetUp = true;
    m_Slots->SetItems(List({2, 0, 1}), 1, 0, false);
    EXPECT_EQ((std::vector<int>{2, 0, 1, -1}), Shown());
    EXPECT_EQ(1, m_Slots->Mode);

    Ref<FigureList> kept = m_Slots->Items;
    m_Slots->SetItems(List({2, 0, 1}), 5, 0, false);
    EXPECT_EQ(kept.Get(), m_Slots->Items.Get()) << "an equal list keeps the one shown";
    EXPECT_EQ(1, m_Slots->Mode);

    m_Slots->SetItems(List({1}), 3, 0, false);
    EXPECT_EQ((std::vector<int>{1, -1, -1, -1}), Shown());
    EXPECT_EQ(3, m_Slots->Mode);
}

TEST_F(DragSlotControllerTest, FindSlotAndScrollToItemReachTheItemsPage)
{
    m_Slots->IsSetUp = true;
    m_Slots->SetItems(List({0, 1, 2}), 0, 0, false);
    struct Case
    {
        int figure;
        int page;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{2, 1}})
    {
        EXPECT_EQ((*m_Slots->Pages)[c.page].Get(), m_Slots->FindSlot(m_Figures[static_cast<size_t>(c.figure)]).Get()) << c.figure;
        m_Slots->ScrollToItem(m_Figures[static_cast<size_t>(c.figure)]);
        EXPECT_EQ(c.page, m_Slots->CurrentPage) << c.figure;
    }
    FigureRef stranger = ScriptRuntime::New<Game::Figures::FigureInstance>(9);
    EXPECT_EQ(nullptr, m_Slots->FindSlot(stranger).Get());
    m_Slots->ScrollToItem(stranger);
    EXPECT_EQ(1, m_Slots->CurrentPage) << "an item outside the list leaves the page";
}
} // namespace
