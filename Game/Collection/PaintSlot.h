#pragma once
// One slot of a figure's paint row: the paint's icon on its background and frame, a glow
// for the worn paint, and either the price with the currency icon, the lock of a special
// paint not yet discovered, or the marker that a held paint item can be used. The full mode
// of the character screens also greys what the player cannot have yet and enables the
// slot's button only for an owned or held paint; the plain mode draws every paint as
// available. The no-paint slot (paint id -1) stands for the figure's own look.

#include <cstdint>

#include "Game/Figures/FigureInstance.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Collection
{
class PaintSlot : public NuvroEngine::NovaBehaviour
{
public:
    template<typename T>
    using Ref = ScriptRuntime::Ref<T>;
    using SpriteRef = Ref<Sprite2DToolkit::SpriteComponent>;

    static constexpr int32_t kNoPaintId = -1;
    // Backgrounds by kind and by whether the player can have the paint, and the icon of
    // the no-paint slot.
    static constexpr const char* kNormalAvailableBackground = "PaintSlot_Normal";
    static constexpr const char* kNormalUnknownBackground = "PaintSlot_NormalUnknown";
    static constexpr const char* kSpecialAvailableBackground = "PaintSlot_Special";
    static constexpr const char* kSpecialUnknownBackground = "PaintSlot_SpecialUnknown";
    static constexpr const char* kNoPaintIcon = "PaintSlot_NoPaint";
    static constexpr NuvroEngine::Color kUnknownBackgroundColour{0.32f, 0.32f, 0.32f, 1.0f};
    static constexpr NuvroEngine::Color kUnknownIconColour{0.5f, 0.5f, 0.5f, 1.0f};

    void ctor();

    // Draws the paint for the figure; full is the character screens' mode.
    void SetPaint(Ref<Game::Figures::FigurePaint> paint, Ref<Game::Figures::FigureInstance> figure, bool full);
    // Turns the slot into the no-paint slot, which glows while the figure wears no paint.
    void Clear();
    void SetHighlight(bool on);
    bool IsHighlighted() const;
    // Redraws what depends on the figure owning the paint.
    void RefreshState(bool owned);

    int32_t PaintId() const { return m_PaintId; }
    void SetPaintId(int32_t value) { m_PaintId = value; }
    const SpriteRef& Icon() const { return m_Icon; }
    const Ref<NuvroEngine::Behaviour>& ButtonBehaviour() const { return m_ButtonBehaviour; }
    // The slot's own button component and its item, taken from the slot's object on first use.
    Ref<NuvroEngine::Behaviour> GetButtonBehaviour();
    Sprite2D::UIItem* GetButtonItem();

    SpriteRef m_Background;
    SpriteRef m_Icon;
    SpriteRef m_Highlight;
    SpriteRef m_Frame;
    SpriteRef m_CurrencyIcon;
    Ref<NuvroEngine::Renderer> m_LockMarker;
    Ref<NuvroEngine::Renderer> m_WornMarker;
    Ref<RichText::RichTextBase> m_PriceLabel;
    Ref<NuvroEngine::Behaviour> m_ButtonBehaviour;
    Ref<NuvroEngine::GameObject> m_UseMarker;
    NuvroEngine::Color m_SpecialPriceColour;
    Ref<System::String> m_FrameSpriteName;
    Ref<System::String> m_SpecialFrameSpriteName;
    int32_t m_PaintId;
    Ref<Game::Figures::FigurePaint> m_Paint;
    Ref<Game::Figures::FigureInstance> m_Figure;
    NuvroEngine::Color m_ActiveColour;
    NuvroEngine::Color m_InactiveColour;
    // Belongs to the button component's object and outlives this component.
    Sprite2D::UIItem* m_ButtonItem = nullptr;

private:
    bool IsWorn() const;
    bool IsHeld() const;
    bool IsDiscovered() const;
    void SetUseMarker(bool shown);
};
} // namespace Game::Collection
