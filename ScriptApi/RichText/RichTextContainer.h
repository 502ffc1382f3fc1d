#pragma once
// A rectangle of a rich-text object's own: a size, a pivot given as a vector or as one of
// nine anchor positions, and four margins. The component keeps the object's rect
// transform in step with it, computes the rectangle's local corners and hands the margins
// to the object's text component; a change to the rect transform's dimensions is adopted
// back.

#include <cstdint>

#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/UI/EventSystem/UIBehaviour.h"

namespace RichText
{
class RichTextBase;

enum class RichContainerAnchor : int32_t
{
    TopLeft = 0,
    Top = 1,
    TopRight = 2,
    Left = 3,
    Middle = 4,
    Right = 5,
    BottomLeft = 6,
    Bottom = 7,
    BottomRight = 8,
    Custom = 9,
};

class RichTextContainer : public NuvroEngine::UI::UIBehaviour
{
public:
    template<typename T>
    using Ref = ScriptRuntime::Ref<T>;
    // A rect transform of this size delta leaves the container's size as it is.
    static constexpr NuvroEngine::Vector2 kDefaultSize{100.0f, 100.0f};

    void ctor();

    bool hasChanged() const { return m_hasChanged; }
    void set_hasChanged(bool value) { m_hasChanged = value; }
    NuvroEngine::Vector2 pivot() const { return m_pivot; }
    // Also picks the anchor position of that pivot, custom for any other.
    void set_pivot(NuvroEngine::Vector2 value);
    RichContainerAnchor anchorPosition() const { return m_anchorPosition; }
    void set_anchorPosition(RichContainerAnchor value);
    NuvroEngine::Rect rect() const { return m_rect; }
    void set_rect(NuvroEngine::Rect value);
    NuvroEngine::Vector2 size() const { return NuvroEngine::Vector2{m_rect.width, m_rect.height}; }
    void set_size(NuvroEngine::Vector2 value);
    float width() const { return m_rect.width; }
    // Always a change, also to the same width.
    void set_width(float value);
    float height() const { return m_rect.height; }
    void set_height(float value);
    bool widthIsDefault() const { return m_widthIsDefault; }
    bool heightIsDefault() const { return m_heightIsDefault; }
    bool autoFit() const { return m_autoFit; }
    void set_autoFit(bool value) { m_autoFit = value; }
    // Bottom left, top left, top right, bottom right, around the pivot.
    Ref<ScriptRuntime::Array<NuvroEngine::Vector3>> corners() const { return m_corners; }
    Ref<ScriptRuntime::Array<NuvroEngine::Vector3>> worldCorners() const { return m_worldCorners; }
    NuvroEngine::Vector4 margins() const { return m_margins; }
    void set_margins(NuvroEngine::Vector4 value);
    // The object's own, looked up once.
    Ref<NuvroEngine::RectTransform> rectTransform();
    Ref<RichTextBase> textComponent();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override {}
    void OnRectTransformDimensionsChange() override;

    // The pivot an anchor position stands for; (0, 0) for custom or any other value.
    static NuvroEngine::Vector2 PivotOf(RichContainerAnchor anchor);

    bool m_hasChanged;
    NuvroEngine::Vector2 m_pivot;
    RichContainerAnchor m_anchorPosition;
    NuvroEngine::Rect m_rect;
    bool m_widthIsDefault;
    bool m_heightIsDefault;
    bool m_autoFit;
    Ref<ScriptRuntime::Array<NuvroEngine::Vector3>> m_corners;
    Ref<ScriptRuntime::Array<NuvroEngine::Vector3>> m_worldCorners;
    NuvroEngine::Vector4 m_margins;
    Ref<NuvroEngine::RectTransform> m_rectTransform;
    Ref<RichTextBase> m_textComponent;

private:
    void OnContainerChanged();
    void UpdateCorners();
};
} // namespace RichText
