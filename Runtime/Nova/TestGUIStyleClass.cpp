/*
 * Gives script GUIStyle objects a native style record, made in ctor and freed in the destructor,
 * and registers the class with the script runtime.
 */
#include "Runtime/Nova/TestGUIStyleClass.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Memory/MemoryManager.h"

namespace NovaTestClasses
{
void GUIStyleObject::ctor()
{
    m_Ptr = NuvroNew<::GUIStyle>(kMemDefault);
}

GUIStyleObject::~GUIStyleObject()
{
    // m_Ptr is a void pointer, so the cast is needed to run the record's destructor.
    NuvroDelete(static_cast<::GUIStyle*>(m_Ptr), kMemDefault);
}
} // namespace NovaTestClasses

NUVRO_SCRIPT_CLASS(NovaTestClasses::GUIStyleObject, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "GUIStyle")
{
    c.Field("m_Ptr", &NovaTestClasses::GUIStyleObject::m_Ptr);
    c.Field("m_AfterReads", &NovaTestClasses::GUIStyleObject::m_AfterReads);
    c.Method("InternalOnAfterDeserialize", &NovaTestClasses::GUIStyleObject::InternalOnAfterDeserialize);
}
