#pragma once
// A script GUIContent as the GUI's native content: its "m_Text", "m_Tooltip" and
// "m_Image" fields, converted into the next of the four rotating slots. A null content
// warns "GUIContent is null. Use GUIContent.none." and converts to nothing.

#include "Modules/IMGUI/GUIContent.h"
#include "Runtime/BaseClasses/ScriptingTypes.h"

const GUIContent& GUIContentFromScript(ScriptingObjectPtr content);
