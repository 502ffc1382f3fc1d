/*
 * Shows what a figure pawns for and turns the popup into a notice when no more than one figure is
 * owned. OnEnable chooses between the two forms from the owned count, while SetFigure works out
 * the amount from a value table and a level. Neither checks what the other did, so pawnValue is
 * set in the notice form too.
 */
#include "Game/FrontEnd/Popups/PawnFigurePopup.h"

#include <algorithm>
#include <string>

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/FrontEnd/FrontEndContext.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::FrontEnd
{
using ScriptRuntime::Ref;

namespace
{
// The first toolkit sprite on the object or below it, depth first, inactive ones included.
Ref<Sprite2DToolkit::SpriteComponent> FirstSpriteAtOrBelow(const Ref<NuvroEngine::GameObject>& gameObject)
{
    if (Ref<Sprite2DToolkit::SpriteComponent> sprite = gameObject->GetComponent<Sprite2DToolkit::SpriteComponent>(); sprite != nullptr)
        return sprite;
    Ref<NuvroEngine::Transform> transform = gameObject->transform();
    const int32_t count = transform->childCount();
    for (int32_t i = 0; i < count; ++i)
        if (Ref<Sprite2DToolkit::SpriteComponent> sprite = FirstSpriteAtOrBelow(transform->GetChild(i)->gameObject()); sprite != nullptr)
            return sprite;
    return nullptr;
}

// The tint under the confirm button.
void TintConfirm(const PopupWidget::ButtonRef& button, Sprite2D::Color colour)
{
    if (button == nullptr)
        return;
    if (Ref<Sprite2DToolkit::SpriteComponent> tint = FirstSpriteAtOrBelow(button->gameObject()); tint != nullptr)
        tint->Sprite().SetColor(colour);
}
} // namespace

// Takes half the table's value for the level, capped at the maximum. With the table {100, 250, 0}
// and a maximum of 500, level 2 reads 250 and gives 125; with a maximum of 100 it gives 100.
int32_t PawnFigurePopup::PawnValueOf(const std::vector<int32_t>& valueTable, int32_t level, int32_t maximum)
{
    if (valueTable.empty())
        return 0;
    const int32_t last = static_cast<int32_t>(valueTable.size()) - 1;
    // Levels count from 1. Level 0 or below reads the first entry, and a level past the table
    // reads the last.
    const int32_t index = std::clamp(level - 1, 0, last);
    int32_t value = valueTable[static_cast<size_t>(index)];
    // A zero entry is replaced by the last non-zero one, searched from the table's end and not
    // from the level: {0, 40, 90} at level 1 takes 90 and gives 45. If all entries are zero, the
    // value stays 0.
    for (int32_t i = last; value == 0 && i >= 0; --i)
        value = valueTable[static_cast<size_t>(i)];
    // The cap applies after the halving, which drops the remainder, so a value of 1 gives 0.
    return std::min(value / 2, maximum);
}

void PawnFigurePopup::OnEnable()
{
    PopupWidget::OnEnable();
    if (IFrontEndContext::Current().OwnedFigureCount() > 1)
    {
        SetTitle(Core::LocalizationService::GetText(kPawnTitleKey));
        // White undoes the grey that an earlier enable with a single figure may have left on the
        // sprite.
        TintConfirm(confirmButton, Sprite2D::Color{1.0f, 1.0f, 1.0f, 1.0f});
        return;
    }
    SetTitle(Core::LocalizationService::GetText(kLastFigureTitleKey));
    SetMessage(Core::LocalizationService::GetText(kLastFigureMessageKey));
    TintConfirm(confirmButton, Sprite2D::Color{0.5f, 0.5f, 0.5f, 1.0f});
    SubscribeConfirm(false);
}

void PawnFigurePopup::SetFigure(Ref<ScriptRuntime::Array<int32_t>> valueTable, int32_t level)
{
    std::vector<int32_t> table;
    // A null array leaves the table empty, which gives a pawn value of 0.
    if (valueTable.Get() != nullptr)
        table.assign(valueTable->begin(), valueTable->end());
    pawnValue = PawnValueOf(table, level, IFrontEndContext::Current().MaximumPawnAmount());
    // The text never shows less than 1, although a table of zeros pawns for 0.
    if (valueText != nullptr)
        valueText->set_text(System::String::New(std::to_string(std::max(pawnValue, 1))));
}
} // namespace Game::FrontEnd

NUVRO_SCRIPT_CLASS(Game::FrontEnd::PawnFigurePopup, Game::FrontEnd::PopupWidget, "Game.FrontEnd.dll", "Game.FrontEnd", "PawnFigurePopup")
{
    using Game::FrontEnd::PawnFigurePopup;
    c.Field("valueText", &PawnFigurePopup::valueText);
    c.Field("pawnValue", &PawnFigurePopup::pawnValue);
    c.Method("OnEnable", &PawnFigurePopup::OnEnable).Virtual();
    c.Method("SetFigure", &PawnFigurePopup::SetFigure);
    c.Method("get_PawnValue", &PawnFigurePopup::PawnValue);
}
