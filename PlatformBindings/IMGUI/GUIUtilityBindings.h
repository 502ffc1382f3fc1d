#pragma once
// The immediate-mode GUI's script calls that reach beyond the current GUI state: taking
// the front of the GUI event queue into a script event ("NuvroEngine.Event::PopEvent"),
// declaring a window ("NuvroEngine.GUI::Internal_DoWindow_Injected"), the text-field
// input flag, the system clipboard and the default skin ("NuvroEngine.GUIUtility::…").

void RegisterGUIUtilityInternalCalls();
