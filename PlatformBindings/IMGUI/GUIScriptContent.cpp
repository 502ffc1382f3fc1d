/*
 * Looks fields up by name in the object's class and passes the values on as one view. The view
 * borrows the characters of the script strings instead of copying them, so it serves only for the
 * conversion call that follows.
 */
#include "PlatformBindings/IMGUI/GUIScriptContent.h"

#include <cstddef>

#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace
{
// The reference field of the name, null when the class has no such field.
ScriptingObjectPtr ReadReferenceField(ScriptingObjectPtr object, const char* name)
{
    ScriptingFieldPtr field = Scripting::GetFieldByName(Scripting::GetObjectClass(object), name);
    if (field == nullptr)
        return nullptr;
    return *reinterpret_cast<ScriptingObjectPtr const*>(reinterpret_cast<const char*>(object) + Scripting::GetFieldOffset(field));
}

void ReadStringField(ScriptingObjectPtr content, const char* name, const char16_t*& text, size_t& length)
{
    ScriptingStringPtr value = static_cast<ScriptingStringPtr>(ReadReferenceField(content, name));
    // A missing field and a null string look the same here: null characters with length zero.
    text = value != nullptr ? reinterpret_cast<const char16_t*>(Scripting::GetStringChars(value)) : nullptr;
    length = value != nullptr ? size_t(Scripting::GetStringLength(value)) : 0;
}

} // namespace

const GUIContent& GUIContentFromScript(ScriptingObjectPtr content)
{
    if (content == nullptr)
        return ConvertScriptGUIContent(nullptr);
    ScriptGUIContentView view;
    ReadStringField(content, "m_Text", view.text, view.textLength);
    ReadStringField(content, "m_Tooltip", view.tooltip, view.tooltipLength);
    // The image crosses as an instance ID, not as a pointer to the object.
    view.image = Scripting::GetInstanceIDFromScriptingWrapper(ReadReferenceField(content, "m_Image"));
    return ConvertScriptGUIContent(&view);
}

