/*
 * Draws one paint slot from three facts kept by the player data and the figure: whether the paint
 * is owned, held as an item, or discovered. SetPaint stores the paint and figure, draws
 * background, icon and button, and ends in RefreshState, which has the last word on frame, price
 * and lock. RefreshState can also be called alone when ownership changes, and Clear empties the
 * slot. Most parts are hidden by tinting them with m_InactiveColour, while the lock and worn
 * markers switch their renderers and the use marker its object.
 */
#include "Game/Collection/PaintSlot.h"

#include <string>

#include "Game/Collection/SpriteTint.h"
#include "Game/Figures/PlayerData.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Collection
{
using Game::Figures::FigureInstance;
using Game::Figures::FigurePaint;
using Game::Figures::PlayerData;
using ScriptRuntime::Ref;

namespace
{
void TintPart(const PaintSlot::SpriteRef& sprite, NuvroEngine::Color colour)
{
    TintSprite(sprite, colour);
}

// The overload for text lets callers tint labels and sprites alike; a slot without a label is
// passed over.
void TintPart(const Ref<RichText::RichTextBase>& label, NuvroEngine::Color colour)
{
    if (label != nullptr)
        label->set_color(colour);
}

void ShowSprite(const PaintSlot::SpriteRef& sprite, const std::string& name)
{
    if (sprite != nullptr)
        sprite->Sprite().SetSprite(name);
}

void SetEnabled(const Ref<NuvroEngine::Renderer>& renderer, bool enabled)
{
    if (renderer != nullptr)
        renderer->set_enabled(enabled);
}

// No figure, or a figure without a list of owned paints, counts as owning nothing.
bool FigureOwns(const Ref<FigureInstance>& figure, int32_t paintId)
{
    return figure != nullptr && figure->OwnedPaintIds != nullptr && figure->OwnedPaintIds->Contains(paintId);
}
} // namespace

void PaintSlot::ctor()
{
    // White leaves a sprite's own colours unchanged, and zero alpha makes a part invisible, so
    // tinting works as an on and off switch.
    m_ActiveColour = NuvroEngine::Color{1.0f, 1.0f, 1.0f, 1.0f};
    m_InactiveColour = NuvroEngine::Color{0.0f, 0.0f, 0.0f, 0.0f};
}

// The selection is stored per figure under its Uid, so the same paint can be worn on one figure
// and not on another. Without a figure or a paint the answer is false.
bool PaintSlot::IsWorn() const
{
    return m_Figure != nullptr && m_Paint != nullptr && m_Paint->PaintId == PlayerData::Instance()->GetSelectedSkin(m_Figure->Uid);
}

// Asks for the paint id alone: a held item is not tied to the slot's figure, unlike ownership.
bool PaintSlot::IsHeld() const
{
    return m_Paint != nullptr && PlayerData::Instance()->HasSkinItem(m_Paint->PaintId);
}

bool PaintSlot::IsDiscovered() const
{
    return m_Paint != nullptr && PlayerData::Instance()->IsPaintDiscovered(m_Paint->PaintId);
}

void PaintSlot::SetUseMarker(bool shown)
{
    if (m_UseMarker != nullptr)
        m_UseMarker->SetActive(shown);
}

void PaintSlot::SetPaint(Ref<FigurePaint> paint, Ref<FigureInstance> figure, bool full)
{
    // Stored first because IsWorn, IsHeld and IsDiscovered read these fields, not the parameters.
    // The paint must not be null, since its id is read right away; the figure may be null. Clear
    // is the call for a slot without a paint.
    m_Paint = paint;
    m_Figure = figure;
    m_PaintId = paint->PaintId;
    if (m_Icon != nullptr)
        m_Icon->Sprite().SetSprite(paint->IconSpriteId);

    const bool worn = IsWorn();
    SetHighlight(worn);
    SetEnabled(m_WornMarker, worn);

    const bool owned = FigureOwns(figure, m_PaintId);
    const bool held = IsHeld();
    const bool discovered = IsDiscovered();
    const char* background;
    if (full)
    {
        // One of the three is enough for the available background; with none of them the icon is
        // tinted with the inactive colour and so disappears.
        const bool available = owned || held || discovered;
        if (paint->IsSpecial)
            background = available ? kSpecialAvailableBackground : kSpecialUnknownBackground;
        else
            background = available ? kNormalAvailableBackground : kNormalUnknownBackground;
        TintPart(m_Icon, available ? m_ActiveColour : m_InactiveColour);
        SetUseMarker(held && !owned);
        if (Ref<NuvroEngine::Behaviour> button = GetButtonBehaviour(); button != nullptr)
            button->set_enabled(owned || held);
        // A paint that is discovered but neither owned nor held keeps the available background
        // sprite, darkened to 0.32, with its icon at 0.5. This has to follow the icon tint above,
        // which has just set the active colour.
        if (!owned && !held && discovered)
        {
            TintPart(m_Background, kUnknownBackgroundColour);
            TintPart(m_Icon, kUnknownIconColour);
        }
        else
            TintPart(m_Background, m_ActiveColour);
    }
    else
    {
        background = paint->IsSpecial ? kSpecialAvailableBackground : kNormalAvailableBackground;
        TintPart(m_Background, m_ActiveColour);
        TintPart(m_Icon, m_ActiveColour);
        SetUseMarker(held && !owned);
        if (Ref<NuvroEngine::Behaviour> button = GetButtonBehaviour(); button != nullptr)
            button->set_enabled(true);
    }

    const std::string frame = System::String::Utf8Of(paint->IsSpecial ? m_SpecialFrameSpriteName : m_FrameSpriteName);
    // A first pass that RefreshState may overrule. For example, an owned normal paint with price
    // 50 that is not held gets its label set to 50 and shown here, then RefreshState hides label
    // and currency icon again. The price text itself is written nowhere else.
    if (!paint->IsSpecial || discovered)
    {
        SetEnabled(m_LockMarker, false);
        if (m_PriceLabel != nullptr && !held)
        {
            TintPart(m_PriceLabel, m_ActiveColour);
            m_PriceLabel->set_text(System::String::New(std::to_string(paint->Price)));
            TintPart(m_CurrencyIcon, m_ActiveColour);
        }
        else
        {
            TintPart(m_PriceLabel, m_InactiveColour);
            TintPart(m_CurrencyIcon, m_InactiveColour);
        }
    }
    else
    {
        TintPart(m_PriceLabel, m_InactiveColour);
        // Goes on even if the special paint is owned or held; RefreshState below takes it off in
        // those cases.
        SetEnabled(m_LockMarker, true);
    }

    ShowSprite(m_Background, background);
    ShowSprite(m_Frame, frame);
    // Must stay last, since it corrects the price, currency icon and lock set above.
    RefreshState(FigureOwns(figure, m_PaintId));
}

void PaintSlot::RefreshState(bool owned)
{
    // The frame is the sign of ownership: it is visible for an owned paint and transparent
    // otherwise.
    TintPart(m_Frame, owned ? m_ActiveColour : m_InactiveColour);
    SetEnabled(m_WornMarker, IsWorn());
    const bool held = IsHeld();
    const bool discovered = IsDiscovered();
    // The no-paint slot has nothing to buy or unlock, so it counts as open even when owned is
    // false.
    const bool open = owned || m_PaintId == kNoPaintId;
    const bool special = m_Paint != nullptr && m_Paint->IsSpecial;
    // The price shows for a paint still to be bought: a normal one whether discovered or not, a
    // special one once discovered. An undiscovered special paint falls through to the lock, and a
    // held one to the use marker.
    if (!open && !held && (discovered || !special))
    {
        TintPart(m_PriceLabel, special ? m_SpecialPriceColour : m_ActiveColour);
        TintPart(m_CurrencyIcon, m_ActiveColour);
        SetEnabled(m_LockMarker, false);
        return;
    }
    TintPart(m_PriceLabel, m_InactiveColour);
    TintPart(m_CurrencyIcon, m_InactiveColour);
    // After the branch above, a paint neither open nor held can only be special and undiscovered,
    // so this lights the lock for that case alone.
    SetEnabled(m_LockMarker, !open && !held);
    SetUseMarker(held && !owned);
}

// m_Figure is kept, so the slot still belongs to the same figure after it has been emptied.
void PaintSlot::Clear()
{
    m_PaintId = kNoPaintId;
    ShowSprite(m_Icon, kNoPaintIcon);
    ShowSprite(m_Background, kNormalAvailableBackground);
    // The player data is compared with 0 here, not with kNoPaintId: the slot's -1 is its own mark
    // and differs from the stored selection.
    SetHighlight(m_Figure != nullptr && PlayerData::Instance()->GetSelectedSkin(m_Figure->Uid) == 0);
    if (m_Frame != nullptr)
    {
        ShowSprite(m_Frame, System::String::Utf8Of(m_FrameSpriteName));
        TintPart(m_Highlight, m_InactiveColour);
        TintPart(m_Frame, m_InactiveColour);
    }
    SetEnabled(m_WornMarker, false);
    TintPart(m_CurrencyIcon, m_InactiveColour);
    TintPart(m_PriceLabel, m_InactiveColour);
    SetEnabled(m_LockMarker, false);
    SetUseMarker(false);
    // With no paint, IsWorn, IsHeld and IsDiscovered all give false. A later RefreshState(false)
    // then finds the slot open through its id of -1 and shows neither price, lock nor use marker.
    m_Paint = nullptr;
}

void PaintSlot::SetHighlight(bool on)
{
    TintPart(m_Highlight, on ? m_ActiveColour : m_InactiveColour);
}

// No flag is stored: the state is read back from the highlight's tint, so it depends on
// m_ActiveColour still being the colour used by SetHighlight. m_Highlight must be set.
bool PaintSlot::IsHighlighted() const
{
    const Sprite2D::Color shown = m_Highlight->Sprite().GetColor();
    return NuvroEngine::Color::op_Equality(NuvroEngine::Color{shown.r, shown.g, shown.b, shown.a}, m_ActiveColour);
}

Ref<NuvroEngine::Behaviour> PaintSlot::GetButtonBehaviour()
{
    // The field may already be filled through its registration, in which case no lookup is made. A
    // failed lookup is not remembered, so the next call tries again.
    if (m_ButtonBehaviour == nullptr)
        m_ButtonBehaviour = gameObject()->GetComponent<Sprite2DToolkit::UIItemComponent>();
    return m_ButtonBehaviour;
}

Sprite2D::UIItem* PaintSlot::GetButtonItem()
{
    if (m_ButtonItem == nullptr)
        if (Ref<Sprite2DToolkit::UIItemComponent> button = gameObject()->GetComponent<Sprite2DToolkit::UIItemComponent>(); button != nullptr)
            m_ButtonItem = &button->Item();
    return m_ButtonItem;
}
} // namespace Game::Collection

NUVRO_SCRIPT_CLASS(Game::Collection::PaintSlot, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "PaintSlot")
{
    using Game::Collection::PaintSlot;
    // m_ButtonItem is not registered with the others: it is a plain pointer that GetButtonItem
    // finds on demand.
    c.Field("Background", &PaintSlot::m_Background);
    c.Field("Icon", &PaintSlot::m_Icon);
    c.Field("Highlight", &PaintSlot::m_Highlight);
    c.Field("Frame", &PaintSlot::m_Frame);
    c.Field("CurrencyIcon", &PaintSlot::m_CurrencyIcon);
    c.Field("LockMarker", &PaintSlot::m_LockMarker);
    c.Field("WornMarker", &PaintSlot::m_WornMarker);
    c.Field("PriceLabel", &PaintSlot::m_PriceLabel);
    c.Field("ButtonBehaviour", &PaintSlot::m_ButtonBehaviour);
    c.Field("UseMarker", &PaintSlot::m_UseMarker);
    c.Field("SpecialPriceColour", &PaintSlot::m_SpecialPriceColour);
    c.Field("FrameSpriteName", &PaintSlot::m_FrameSpriteName);
    c.Field("SpecialFrameSpriteName", &PaintSlot::m_SpecialFrameSpriteName);
    c.Field("PaintId", &PaintSlot::m_PaintId);
    c.Field("Paint", &PaintSlot::m_Paint);
    c.Field("Figure", &PaintSlot::m_Figure);
    c.Field("ActiveColour", &PaintSlot::m_ActiveColour);
    c.Field("InactiveColour", &PaintSlot::m_InactiveColour);
    c.Method("ctor", &PaintSlot::ctor);
    c.Method("SetPaint", &PaintSlot::SetPaint);
    c.Method("Clear", &PaintSlot::Clear);
    c.Method("SetHighlight", &PaintSlot::SetHighlight);
    c.Method("IsHighlighted", &PaintSlot::IsHighlighted);
    c.Method("RefreshState", &PaintSlot::RefreshState);
    c.Method("get_PaintId", &PaintSlot::PaintId);
    // Changes the id alone, without a redraw and without touching m_Paint, whereas SetPaint keeps
    // the two in step.
    c.Method("set_PaintId", &PaintSlot::SetPaintId);
    c.Method("get_ButtonBehaviour", &PaintSlot::ButtonBehaviour);
    c.Method("get_Icon", &PaintSlot::Icon);
    c.Method("GetButtonBehaviour", &PaintSlot::GetButtonBehaviour);
}
