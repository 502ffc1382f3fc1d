#pragma once
// The internal calls of the legacy GUI elements: "NuvroEngine.GUIElement::HitTest_Injected"
// (the element's screen rectangle for the camera rectangle holds the point, left and
// bottom edges inclusive), the colour, texture and pixel inset of "NuvroEngine.GUITexture",
// and "NuvroEngine.GUILayer::HitTest_Injected", the topmost element under a screen point
// for the layer's camera: the one with the greatest local z among the elements on a layer
// the camera draws (layer 2, the one cameras ignore for raycasts, left out) that the point
// hits, the first of equals. A receiver without its element raises the empty
// NullReferenceException. "NuvroEngine.Graphics::Internal_DrawTexture" hands a screen
// texture draw to the elements' texture drawer.

// Registers the calls now; the camera bindings' registrar does it with theirs.
void RegisterLegacyGUIInternalCalls();
