#pragma once
// The script calls of GUI styles ("NuvroEngine.GUIStyle::…", 42) and style states
// ("NuvroEngine.GUIStyleState::…", 5): records made, copied and destroyed, their fields,
// the views of their states and offsets (handles that die with the record; an index
// outside the eight states or four offsets raises the argument error), measuring and
// drawing in the current GUI state, the mouse tooltip, the cursor's flash offset and the
// default font of all styles.

void RegisterGUIStyleInternalCalls();
