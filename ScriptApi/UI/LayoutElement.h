#pragma once
// A component that overrides the sizes its rect reports to layout: each size below 0
// gives no opinion, and the priority decides against the rect's other layout elements.
// A changed setting, enabling, disabling, a new parent or animated properties have the
// rect's layout rebuilt.

#include <cstdint>

#include "ScriptApi/UI/EventSystem/UIBehaviour.h"
#include "ScriptApi/UI/LayoutInterfaces.h"

namespace NuvroEngine::UI
{
class LayoutElement : public UIBehaviour, public ILayoutElement, public ILayoutIgnorer
{
public:
    void ctor();

    bool ignoreLayout() override { return m_IgnoreLayout; }
    void set_ignoreLayout(bool value);
    float minWidth() override { return m_MinWidth; }
    void set_minWidth(float value) { SetSize(&m_MinWidth, value); }
    float minHeight() override { return m_MinHeight; }
    void set_minHeight(float value) { SetSize(&m_MinHeight, value); }
    float preferredWidth() override { return m_PreferredWidth; }
    void set_preferredWidth(float value) { SetSize(&m_PreferredWidth, value); }
    float preferredHeight() override { return m_PreferredHeight; }
    void set_preferredHeight(float value) { SetSize(&m_PreferredHeight, value); }
    float flexibleWidth() override { return m_FlexibleWidth; }
    void set_flexibleWidth(float value) { SetSize(&m_FlexibleWidth, value); }
    float flexibleHeight() override { return m_FlexibleHeight; }
    void set_flexibleHeight(float value) { SetSize(&m_FlexibleHeight, value); }
    int32_t layoutPriority() override { return m_LayoutPriority; }
    void set_layoutPriority(int32_t value);
    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}

    void OnEnable() override;
    void OnDisable() override;
    void OnBeforeTransformParentChanged() override { SetDirty(); }
    void OnTransformParentChanged() override { SetDirty(); }
    void OnDidApplyAnimationProperties() override { SetDirty(); }

    bool m_IgnoreLayout;
    float m_MinWidth;
    float m_MinHeight;
    float m_PreferredWidth;
    float m_PreferredHeight;
    float m_FlexibleWidth;
    float m_FlexibleHeight;
    int32_t m_LayoutPriority;

protected:
    // While active, the rect's layout is rebuilt.
    void SetDirty();

private:
    void SetSize(float* field, float value);
};
} // namespace NuvroEngine::UI
