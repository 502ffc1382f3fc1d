#include "Game/Collection/SkinOptionPanel.h"

#include <string>

#include "Game/Core/Localization/LocalizationService.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Collection
{
using ScriptRuntime::Ref;

void SkinOptionItem::Setup(Ref<Game::Figures::FigurePaint> option, Ref<Game::Figures::FigureInstance> figure, bool selectable)
{
    m_Option = option;
    m_Figure = std::move(figure);
    m_Selectable = selectable;
    m_SkinId = option->PaintId;
}

void SkinOptionItem::SetDefault()
{
    m_Option = nullptr;
    m_SkinId = kDefaultSkinId;
}

void SkinOptionPanel::SetFigure(Ref<Game::Figures::FigureInstance> figure)
{
    m_Figure = std::move(figure);
    if (m_Title != nullptr)
        m_Title->SetText(Game::Core::LocalizationService::GetText(kTitleKey) + kTitleSuffix);
    Refresh();
}

void SkinOptionPanel::Refresh()
{
    ItemArray& items = *m_Items.Get();
    for (Ref<SkinOptionItem>& item : items)
        item->gameObject()->SetActive(false);
    items[0]->gameObject()->SetActive(true);
    items[0]->SetDefault();
    Ref<Game::Figures::FigureDefinition::SkinList> options = m_Figure->Definition->SkinOptions();
    for (int32_t k = 1; k < items.Length(); ++k)
    {
        if (k - 1 >= options->Count())
            continue;
        items[k]->Setup((*options.Get())[k - 1], m_Figure, true);
        items[k]->gameObject()->SetActive(true);
    }
}

void SkinOptionPanel::OnOptionClicked(int32_t index)
{
    if (m_OptionChosen.IsEmpty())
        return;
    m_OptionChosen.Invoke((*m_Items.Get())[index]);
}

void SkinOptionPanel::OnEnable()
{
    if (!m_ClickSubscriptions.empty() || m_Items.Get() == nullptr)
        return;
    ItemArray& items = *m_Items.Get();
    for (int32_t k = 0; k < items.Length(); ++k)
    {
        Sprite2D::UIItem* button = items[k]->Button();
        if (button == nullptr)
            continue;
        m_ClickSubscriptions.push_back({button, button->OnClickWithItem.Add([this, k](Sprite2D::UIItem&) { OnOptionClicked(k); })});
    }
}

void SkinOptionPanel::OnDisable()
{
    for (const ClickSubscription& subscription : m_ClickSubscriptions)
        subscription.button->OnClickWithItem.Remove(subscription.id);
    m_ClickSubscriptions.clear();
}
} // namespace Game::Collection

NUVRO_SCRIPT_CLASS(Game::Collection::SkinOptionItem, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "SkinOptionItem")
{
    using Game::Collection::SkinOptionItem;
    c.Field("skinId", &SkinOptionItem::m_SkinId);
    c.Field("option", &SkinOptionItem::m_Option);
    c.Field("figure", &SkinOptionItem::m_Figure);
    c.Field("selectable", &SkinOptionItem::m_Selectable);
    c.Method("ctor", &SkinOptionItem::ctor);
    c.Method("Setup", &SkinOptionItem::Setup);
    c.Method("SetDefault", &SkinOptionItem::SetDefault);
    c.Method("get_SkinId", &SkinOptionItem::SkinId);
}

namespace
{
void TraverseSkinOptionPanel(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<Game::Collection::SkinOptionPanel*>(object)->m_OptionChosen.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Collection::SkinOptionPanel, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "SkinOptionPanel")
{
    using Game::Collection::SkinOptionPanel;
    c.Traverse(&TraverseSkinOptionPanel);
    c.Field("optionItems", &SkinOptionPanel::m_Items);
    c.Field("figure", &SkinOptionPanel::m_Figure);
    c.Method("SetFigure", &SkinOptionPanel::SetFigure);
    c.Method("get_Figure", &SkinOptionPanel::Figure);
    c.Method("set_Figure", &SkinOptionPanel::SetFigure);
    c.Method("Refresh", &SkinOptionPanel::Refresh);
    c.Method("OnEnable", &SkinOptionPanel::OnEnable);
    c.Method("OnDisable", &SkinOptionPanel::OnDisable);
    c.Method("OnDestroy", &SkinOptionPanel::OnDestroy);
}
