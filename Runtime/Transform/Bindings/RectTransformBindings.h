#pragma once
// The internal calls scripts make on NuvroEngine.RectTransform: the rectangle (the
// layout brought up to date first), the anchors, size delta and pivot as kept, the
// anchored position after pending moves, and the five setters through the rect
// transform's change test (values within 10 units in the last place change nothing and
// send nothing). Every call raises the script null-reference error without a native
// rect transform. A registrar registers them when the script runtime starts.

// Registers the calls now.
void RegisterRectTransformInternalCalls();
