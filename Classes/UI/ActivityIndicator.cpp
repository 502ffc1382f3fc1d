/*
 * Keeps one record of the parent view and the style shown, where a style of 0 or above doubles as
 * the shown flag. Showing fills the record, stopping resets it and the getters read it, so a
 * change of style or parent needs a stop first.
 */
#include "Classes/UI/ActivityIndicator.h"

#include "Platform/UIKit/UITouch.h"
#include "Runtime/Misc/PlayerSettings.h"

namespace
{
struct ShownIndicator
{
    UIView* parent = nullptr;
    int style = -1;
};
ShownIndicator s_Indicator;
} // namespace

void ShowActivityIndicator(UIView* parent, int style)
{
    if (style < 0 || s_Indicator.style >= 0)
        return;
    s_Indicator.parent = parent;
    s_Indicator.style = style;
}

void NuvroStartActivityIndicator(UIView* mainView)
{
    const PlayerSettings* settings = GetPlayerSettings();
    // Without settings the style is -1, which the call ignores.
    ShowActivityIndicator(mainView, settings != nullptr ? settings->m_IosShowActivityIndicatorOnLoading : -1);
}

void NuvroStopActivityIndicator()
{
    s_Indicator = ShownIndicator();
}

int GetActivityIndicatorStyle()
{
    return s_Indicator.style;
}

bool GetActivityIndicatorCenter(float& x, float& y)
{
    if (s_Indicator.style < 0 || s_Indicator.parent == nullptr)
        return false;
    x = s_Indicator.parent->boundsWidth() * 0.5f;
    y = s_Indicator.parent->boundsHeight() * 0.5f;
    return true;
}
