#pragma once
// The image graphic: a sprite (or the override sprite controls swap in to show a state)
// drawn simple, nine-sliced, tiled or filled over the rect, scaled by the sprite's pixels
// per unit against the canvas's; its sizes for layout groups; and a hit test that lets
// raycasts through the sprite's transparent pixels. Images whose sprite has no texture yet
// are rebuilt once an atlas that packs it registers.

#include <cstdint>

#include "ScriptApi/CoreModule/Sprite.h"
#include "ScriptApi/UI/LayoutInterfaces.h"
#include "ScriptApi/UI/MaskableGraphic.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace NuvroEngine::U2D
{
class SpriteAtlas;
}

namespace NuvroEngine::UI
{
class Image : public MaskableGraphic, public ILayoutElement, public NuvroEngine::ICanvasRaycastFilter
{
public:
    enum class Type : int32_t
    {
        Simple = 0,
        Sliced = 1,
        Tiled = 2,
        Filled = 3,
    };
    enum class FillMethod : int32_t
    {
        Horizontal = 0,
        Vertical = 1,
        Radial90 = 2,
        Radial180 = 3,
        Radial360 = 4,
    };

    void ctor();

    Ref<NuvroEngine::Sprite> sprite() const { return m_Sprite; }
    void set_sprite(Ref<NuvroEngine::Sprite> value);
    // The sprite drawn: the override sprite when set, else the image's own.
    Ref<NuvroEngine::Sprite> overrideSprite() const { return activeSprite(); }
    void set_overrideSprite(Ref<NuvroEngine::Sprite> value);
    Ref<NuvroEngine::Sprite> activeSprite() const { return m_OverrideSprite != nullptr ? m_OverrideSprite : m_Sprite; }
    Type type() const { return m_Type; }
    void set_type(Type value);
    bool preserveAspect() const { return m_PreserveAspect; }
    void set_preserveAspect(bool value);
    bool fillCenter() const { return m_FillCenter; }
    void set_fillCenter(bool value);
    FillMethod fillMethod() const { return m_FillMethod; }
    // A new method starts again from origin 0.
    void set_fillMethod(FillMethod value);
    float fillAmount() const { return m_FillAmount; }
    // Kept in 0..1.
    void set_fillAmount(float value);
    bool fillClockwise() const { return m_FillClockwise; }
    void set_fillClockwise(bool value);
    int32_t fillOrigin() const { return m_FillOrigin; }
    void set_fillOrigin(int32_t value);
    bool useSpriteMesh() const { return m_UseSpriteMesh; }
    void set_useSpriteMesh(bool value);
    // Pixels with a lower alpha let raycasts through; 0 turns the test off.
    float alphaHitTestMinimumThreshold() const { return m_AlphaHitTestMinimumThreshold; }
    void set_alphaHitTestMinimumThreshold(float value) { m_AlphaHitTestMinimumThreshold = value; }
    [[deprecated("eventAlphaThreshold has been deprecated. Use eventMinimumAlphaThreshold instead (NuvroUpgradable) -> alphaHitTestMinimumThreshold")]] float
    eventAlphaThreshold() const
    {
        return 1 - m_AlphaHitTestMinimumThreshold;
    }
    [[deprecated("eventAlphaThreshold has been deprecated. Use eventMinimumAlphaThreshold instead (NuvroUpgradable) -> alphaHitTestMinimumThreshold")]] void
    set_eventAlphaThreshold(float value)
    {
        m_AlphaHitTestMinimumThreshold = 1 - value;
    }

    bool hasBorder() const;
    // The sprite's pixels per unit (100 without one) over the canvas's reference pixels
    // per unit (100 without a canvas).
    float pixelsPerUnit();

    // The assigned material; else the canvas material that reads a separate alpha
    // texture for a sprite packed with one; else the default.
    Ref<NuvroEngine::Material> material() override;
    Ref<NuvroEngine::Texture> mainTexture() override;
    // Sized to the sprite at the canvas's pixels per unit, anchors together.
    virtual void SetNativeSize();

    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float minWidth() override { return 0; }
    float preferredWidth() override;
    float flexibleWidth() override { return -1; }
    float minHeight() override { return 0; }
    float preferredHeight() override;
    float flexibleHeight() override { return -1; }
    int32_t layoutPriority() override { return 0; }

    // The alpha of the sprite's pixel under the point against the threshold.
    bool IsRaycastLocationValid(NuvroEngine::Vector2 screenPoint, NuvroEngine::Camera* eventCamera) override;

    void OnEnable() override;
    void OnDisable() override;
    // A fill origin the method does not have is reset, the amount kept in 0..1.
    void OnAfterDeserialize();

    // Rebuilds the waiting images whose sprite the atlas packs.
    static void OnAtlasRegistered(Ref<NuvroEngine::U2D::SpriteAtlas> atlas);
    // How many images wait for their sprite's texture; tests reset the list.
    static int32_t TracklessImageCount();
    static void ResetForTests();

    Ref<NuvroEngine::Sprite> m_Sprite;
    Ref<NuvroEngine::Sprite> m_OverrideSprite;
    Type m_Type;
    bool m_PreserveAspect;
    bool m_FillCenter;
    FillMethod m_FillMethod;
    float m_FillAmount;
    bool m_FillClockwise;
    int32_t m_FillOrigin;
    bool m_UseSpriteMesh;
    float m_AlphaHitTestMinimumThreshold;
    bool m_Tracked;

protected:
    void UpdateMaterial() override;
    void OnPopulateMesh(VertexHelper* toFill) override;

private:
    NuvroEngine::Vector4 DrawingDimensions(bool shouldPreserveAspect);
    void PreserveSpriteAspectRatio(NuvroEngine::Rect* rect, NuvroEngine::Vector2 spriteSize);
    NuvroEngine::Vector4 AdjustedBorders(NuvroEngine::Vector4 border, NuvroEngine::Rect adjustedRect);
    void GenerateSimpleQuad(VertexHelper* vh, bool shouldPreserveAspect);
    void GenerateSpriteMesh(VertexHelper* vh, bool shouldPreserveAspect);
    void GenerateSliced(VertexHelper* toFill);
    void GenerateTiled(VertexHelper* toFill);
    void GenerateFilled(VertexHelper* toFill, bool preserveAspect);
    NuvroEngine::Vector2 MapToSpritePixel(NuvroEngine::Vector2 local, NuvroEngine::Rect rect);
    void TrackSprite();
};
} // namespace NuvroEngine::UI
