#pragma once
// The legacy GUI text's script call: "NuvroEngine.GUIText::set_text".

void RegisterGUITextInternalCalls();
