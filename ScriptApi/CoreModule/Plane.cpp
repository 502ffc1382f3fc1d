#include "ScriptApi/CoreModule/Plane.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/BindingAttributes.h"
#include "ScriptApi/CoreModule/Mathf.h"

namespace NuvroEngine
{
Plane Plane::New(Vector3 inNormal, Vector3 inPoint)
{
    const Vector3 normal = Vector3::Normalize(inNormal);
    return Plane{normal, -Vector3::Dot(normal, inPoint)};
}

float Plane::GetDistanceToPoint(Vector3 point) const
{
    return Vector3::Dot(m_Normal, point) + m_Distance;
}

bool Plane::Raycast(Ray ray, float* enter) const
{
    const float along = Vector3::Dot(ray.m_Direction, m_Normal);
    const float toPlane = -Vector3::Dot(ray.m_Origin, m_Normal) - m_Distance;
    if (Mathf::Approximately(along, 0.0f))
    {
        *enter = 0.0f;
        return false;
    }
    *enter = toPlane / along;
    return *enter > 0.0f;
}

Ref<System::String> Plane::ToString() const
{
    const float values[4] = {m_Normal.x, m_Normal.y, m_Normal.z, m_Distance};
    auto arguments = ScriptRuntime::NewArray<Ref<ScriptRuntime::Object>>(4);
    for (int32_t i = 0; i < 4; ++i)
        (*arguments)[i] = Ref<ScriptRuntime::Object>(ScriptRuntime::Box(ScriptRuntime::ClassOf<float>(), &values[i]));
    return NuvroString::Format(System::String::New("(normal:({0}, {1}, {2}), distance:{3})"), arguments);
}
} // namespace NuvroEngine

NUVRO_SCRIPT_STRUCT(NuvroEngine::Plane, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Plane")
{
    using NuvroEngine::Plane;
    c.Field("m_Normal", &Plane::m_Normal);
    c.Field("m_Distance", &Plane::m_Distance);
    c.Method("GetDistanceToPoint", &Plane::GetDistanceToPoint);
}
