#pragma once
// The immediate-mode GUI's script calls on events ("NuvroEngine.Event::…") and on the
// current GUI state: colours, the changed flag, mouse and keyboard control, control IDs,
// the clip and the cursor settings ("NuvroEngine.GUI::…", "NuvroEngine.GUIUtility::…",
// "NuvroEngine.GUIClip::…", "NuvroEngine.GUISettings::…").

void RegisterGUIEventInternalCalls();
