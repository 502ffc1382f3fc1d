#pragma once
// Keeps its rect at a width-to-height ratio: the width sets the height, the height sets
// the width, or the rect fits inside or covers its parent, centred. It acts at once when
// a setting or its rect changes, not in the layout passes.

#include <cstdint>
#include <vector>

#include "ScriptApi/UI/EventSystem/UIBehaviour.h"
#include "ScriptApi/UI/LayoutInterfaces.h"

namespace NuvroEngine
{
class RectTransform;
}

namespace NuvroEngine::UI
{
class AspectRatioFitter : public UIBehaviour, public ILayoutSelfController
{
public:
    enum class AspectMode : int32_t
    {
        None = 0,
        WidthControlsHeight = 1,
        HeightControlsWidth = 2,
        FitInParent = 3,
        EnvelopeParent = 4,
    };

    void ctor();
    AspectMode aspectMode() const { return m_AspectMode; }
    void set_aspectMode(AspectMode value);
    // Width divided by height.
    float aspectRatio() const { return m_AspectRatio; }
    void set_aspectRatio(float value);

    void SetLayoutHorizontal() override {}
    void SetLayoutVertical() override {}
    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override { UpdateRect(); }

    AspectMode m_AspectMode;
    float m_AspectRatio;
    // The properties the fitter drives, as the engine's driven-property bits; a player
    // records nothing with them.
    std::vector<int32_t> m_Tracker;

private:
    NuvroEngine::RectTransform* rectTransform();
    void UpdateRect();
};
} // namespace NuvroEngine::UI
