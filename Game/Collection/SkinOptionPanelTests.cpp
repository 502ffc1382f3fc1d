// The skin option panel: the default look first, then the definition's options as far as
// the items go, the chosen item raised only to subscribers, and its button handlers let
// go when the panel is disabled or destroyed.

#include "Game/Collection/SkinOptionPanel.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Game/Collection/CollectionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace
{
using namespace Game::Collection;
using Game::Figures::FigureDefinition;
using Game::Figures::FigureInstance;
using ScriptRuntime::Ref;

class ChosenOptionRecorder : public ScriptRuntime::Object
{
public:
    void OnChosen(Ref<SkinOptionItem> item) { m_Chosen.push_back(item->SkinId()); }
    std::vector<int32_t> m_Chosen;
};

class SkinOptionPanelTest : public CollectionWidgetTest
{
protected:
    void SetUp() override
    {
        AddText(SkinOptionPanel::kTitleKey, "Skins");
        CollectionWidgetTest::SetUp();
        m_Panel = &AddInactiveWidget<SkinOptionPanel>("skin panel");
        m_Panel->m_Items = ScriptRuntime::NewArray<Ref<SkinOptionItem>>(kItems);
        for (int32_t i = 0; i < kItems; ++i)
        {
            m_Buttons.push_back(std::make_unique<Sprite2D::UIItem>(m_UI));
            SkinOptionItem& item = AddWidget<SkinOptionItem>("skin item");
            item.SetButton(m_Buttons.back().get());
            (*m_Panel->m_Items.Get())[i] = Ref<SkinOptionItem>(&item);
        }
        m_Panel->m_Title = &m_Title;
        Activate();
        m_Definition = m_Figures.Definition(1);
    }
    Ref<FigureInstance> FigureWithSkins(int32_t count)
    {
        m_Definition->Skins->Clear();
        for (int32_t i = 0; i < count; ++i)
            m_Definition->Skins->Add(Game::Figures::TestFigures::Skin(10 + i, "bolt_gold"));
        return m_Figures.Owned(m_Definition, 1);
    }
    std::vector<bool> Shown() const
    {
        std::vector<bool> shown;
        for (Ref<SkinOptionItem>& item : *m_Panel->m_Items.Get())
            shown.push_back(item->gameObject()->activeSelf());
        return shown;
    }
    SkinOptionItem& Item(int32_t index) { return *(*m_Panel->m_Items.Get())[index].Get(); }

    static constexpr int32_t kItems = 5;
    Sprite2D::UIManager m_UI;
    std::vector<std::unique_ptr<Sprite2D::UIItem>> m_Buttons;
    Sprite2D::TextMesh m_Title;
    SkinOptionPanel* m_Panel = nullptr;
    Ref<FigureDefinition> m_Definition;
};

TEST_F(SkinOptionPanelTest, TheDefaultLookComesFirstThenTheOptionsThatFit)
{
    struct Case
    {
        int32_t options;
        std::vector<bool> shown;
    };
    const Case cases[] = {
        {0, {true, false, false, false, false}},
        {2, {true, true, true, false, false}},
        {6, {true, true, true, true, true}},
    };
    for (const Case& c : cases)
    {
        m_Panel->SetFigure(FigureWithSkins(c.options));
        EXPECT_EQ(c.shown, Shown()) << c.options;
        EXPECT_EQ(SkinOptionItem::kDefaultSkinId, Item(0).SkinId());
    }
    EXPECT_EQ(10, Item(1).SkinId());
    EXPECT_EQ(13, Item(4).SkinId()) << "the fifth and sixth options have no item";
    EXPECT_EQ("Skins:", m_Title.Text());
}

TEST_F(SkinOptionPanelTest, ATapRaisesTheItemOnlyWhenSomeoneListens)
{
    m_Panel->SetFigure(FigureWithSkins(2));
    m_Buttons[1]->SimulateClick();
    Ref<ChosenOptionRecorder> recorder = ScriptRuntime::New<ChosenOptionRecorder>();
    m_Panel->add_OptionChosen(SkinOptionPanel::OptionHandler(recorder, &ChosenOptionRecorder::OnChosen));
    m_Buttons[2]->SimulateClick();
    m_Buttons[0]->SimulateClick();
    EXPECT_EQ((std::vector<int32_t>{11, SkinOptionItem::kDefaultSkinId}), recorder->m_Chosen);
    m_Panel->remove_OptionChosen(SkinOptionPanel::OptionHandler(recorder, &ChosenOptionRecorder::OnChosen));
    m_Buttons[2]->SimulateClick();
    EXPECT_EQ(2u, recorder->m_Chosen.size());
}

TEST_F(SkinOptionPanelTest, DisablingOrDestroyingThePanelLetsGoOfItsButtons)
{
    m_Panel->SetFigure(FigureWithSkins(2));
    EXPECT_FALSE(m_Buttons[0]->OnClickWithItem.Empty());
    m_Panel->gameObject()->SetActive(false);
    for (const std::unique_ptr<Sprite2D::UIItem>& button : m_Buttons)
        EXPECT_TRUE(button->OnClickWithItem.Empty());
    m_Panel->gameObject()->SetActive(true);
    EXPECT_FALSE(m_Buttons[4]->OnClickWithItem.Empty()) << "enabling again listens again";
    NuvroEngine::Object::DestroyImmediate(m_Panel->gameObject().Get());
    for (const std::unique_ptr<Sprite2D::UIItem>& button : m_Buttons)
        EXPECT_TRUE(button->OnClickWithItem.Empty());
}
} // namespace

NUVRO_SCRIPT_CLASS(ChosenOptionRecorder, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Game.Collection.Tests", "ChosenOptionRecorder")
{
}
