#pragma once
// The spinning activity indicator laid over the launch screen or, at a script's request,
// over the main view: one at a time, centred in its parent. Main thread only.

class UIView;

// Shows the indicator over the view with the style (0 and above); a negative style or an
// indicator already shown does nothing.
void ShowActivityIndicator(UIView* parent, int style);
// The indicator over the main view with the style of the player setting
// iosShowActivityIndicatorOnLoading.
void NuvroStartActivityIndicator(UIView* mainView);
void NuvroStopActivityIndicator();

// The shown indicator's style, -1 when none is shown; its centre in the parent's points.
int GetActivityIndicatorStyle();
bool GetActivityIndicatorCenter(float& x, float& y);
