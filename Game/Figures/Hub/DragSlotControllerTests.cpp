// The paged figure list: pages show the list in order, an equal list only refreshes
// (keeping the mode), a new one replaces list and mode, nothing happens before set-up,
// and the page of an item is found and scrolled to; grouped, a definition's copies share one
// stack card, and a tapped stack lists its copies.

#include "Game/Figures/Hub/DragSlotController.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Game/Figures/TestFigures.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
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
    m_Slots->SetItems(List({0, 1, 2}), false, false, true);
    EXPECT_EQ((std::vector<int>{-1, -1, -1, -1}), Shown()) << "before set-up nothing changes";
    EXPECT_EQ(0, m_Slots->Items->Count());

    m_Slots->IsSetUp = true;
    m_Slots->SetItems(List({2, 0, 1}), false, false, true);
    EXPECT_EQ((std::vector<int>{2, 0, 1, -1}), Shown());
    EXPECT_EQ(m_Slots->Items.Get(), m_Slots->ReturnItems.Get()) << "remembered";

    Ref<FigureList> kept = m_Slots->Items;
    m_Slots->SetItems(List({2, 0, 1}), false, true, false);
    EXPECT_EQ(kept.Get(), m_Slots->Items.Get()) << "an equal list keeps the one shown";
    EXPECT_EQ(kept.Get(), m_Slots->ReturnItems.Get()) << "not remembered";

    m_Slots->SetItems(List({2, 0, 1}), true, true, false);
    EXPECT_NE(kept.Get(), m_Slots->Items.Get()) << "the same figures grouped are another list";
    EXPECT_TRUE(m_Slots->get_Grouped());

    m_Slots->SetItems(List({1}), false, false, false);
    EXPECT_EQ((std::vector<int>{1, -1, -1, -1}), Shown());
    EXPECT_FALSE(m_Slots->get_Grouped());
}

TEST_F(DragSlotControllerTest, FindSlotAndScrollToItemReachTheItemsPage)
{
    m_Slots->IsSetUp = true;
    m_Slots->SetItems(List({0, 1, 2}), false, false, false);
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
// Each bind as "instance <uid>" or "stack <definition> x<copies>", with the card's page and entry.
std::vector<std::string> g_Binds;
std::vector<int32_t> g_Opened;
void BindInstance(CardRef card, FigureRef figure, bool)
{
    g_Binds.push_back(System::String::Utf8Of(card->gameObject()->name()) + " instance " + std::to_string(figure->Value()));
}
void BindStack(CardRef card, Ref<Game::Figures::FigureDefinition> definition, int32_t copies, bool)
{
    g_Binds.push_back(System::String::Utf8Of(card->gameObject()->name()) + " stack " + std::to_string(definition->Id) + " x" + std::to_string(copies));
}
void StackOpened(int32_t definitionId) { g_Opened.push_back(definitionId); }

TEST_F(DragSlotControllerTest, GroupedADefinitionsCopiesShareAStackCardThatATapOpens)
{
    RegisterScriptableObjectInternalCalls();
    Game::Figures::TestFigures figures;
    Ref<Game::Figures::FigureDefinition> bolt = figures.Definition(7);
    Ref<Game::Figures::FigureDefinition> ember = figures.Definition(8);
    Ref<FigureList> owned = ScriptRuntime::New<FigureList>();
    for (const auto& [definition, uid] : {std::pair{bolt, 1}, std::pair{ember, 2}, std::pair{bolt, 3}})
        owned->Add(figures.Owned(definition, uid));
    std::vector<Ref<NuvroEngine::GameObject>> cards;
    for (int p = 0; p < 2; ++p)
        for (int e = 0; e < 2; ++e)
        {
            cards.push_back(ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("card" + std::to_string(p) + std::to_string(e))));
            (*(*m_Slots->Pages)[p]->Entries)[e]->Card = cards.back()->AddComponent<SlotEntry>();
        }
    m_Slots->SetBinders(DragSlotController::InstanceBinder(&BindInstance), DragSlotController::StackBinder(&BindStack));
    m_Slots->add_StackOpened(ScriptRuntime::Event<int32_t>::Handler(&StackOpened));
    m_Slots->IsSetUp = true;
    g_Binds.clear();
    g_Opened.clear();

    m_Slots->SetItems(owned, true, true, true);
    EXPECT_EQ((std::vector<std::string>{"card00 stack 7 x2", "card01 instance 2"}), g_Binds) << "in the order of each definition's first copy";

    g_Binds.clear();
    m_Slots->OpenStack(7);
    EXPECT_EQ((std::vector<std::string>{"card00 instance 1", "card01 instance 3"}), g_Binds);
    EXPECT_FALSE(m_Slots->get_Grouped());
    EXPECT_EQ(std::vector<int32_t>{7}, g_Opened);
    EXPECT_EQ(owned.Get(), m_Slots->ReturnItems.Get()) << "the stack is no list to return to";

    g_Binds.clear();
    m_Slots->SetItems(owned, false, false, false);
    EXPECT_EQ((std::vector<std::string>{"card00 instance 1", "card01 instance 2", "card10 instance 3"}), g_Binds) << "one by one, every copy";
    for (Ref<NuvroEngine::GameObject>& card : cards)
        NuvroEngine::Object::DestroyImmediate(card.Get());
}
} // namespace
