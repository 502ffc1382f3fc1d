#pragma once
// Sizes its own rect to its content along each axis: to the minimum or the preferred size
// the rect's layout elements report, or leaves the axis alone.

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
class ContentSizeFitter : public UIBehaviour, public ILayoutSelfController
{
public:
    enum class FitMode : int32_t
    {
        Unconstrained = 0,
        MinSize = 1,
        PreferredSize = 2,
    };

    FitMode horizontalFit() const { return m_HorizontalFit; }
    void set_horizontalFit(FitMode value);
    FitMode verticalFit() const { return m_VerticalFit; }
    void set_verticalFit(FitMode value);

    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override { SetDirty(); }

    FitMode m_HorizontalFit;
    FitMode m_VerticalFit;
    // The properties the fitter drives, as the engine's driven-property bits; a player
    // records nothing with them.
    std::vector<int32_t> m_Tracker;

protected:
    void SetDirty();

private:
    NuvroEngine::RectTransform* rectTransform();
    void HandleSelfFittingAlongAxis(int32_t axis);
};
} // namespace NuvroEngine::UI
