#include "Tools/NuvroPack/BuiltinShaderSources.h"

const std::string& GetErrorShaderSource()
{
    static const std::string kSource = R"(#version 300 es
#ifdef VERTEX
uniform highp mat4 nuvro_ObjectToWorld;
uniform highp mat4 nuvro_MatrixVP;
in highp vec4 in_POSITION0;
void main()
{
    gl_Position = nuvro_MatrixVP * (nuvro_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0));
}
#endif
#ifdef FRAGMENT
layout(location = 0) out mediump vec4 SV_Target0;
void main()
{
    SV_Target0 = vec4(1.0, 0.0, 1.0, 1.0);
}
#endif
)";
    return kSource;
}

const std::string& GetClearShaderSource()
{
    // The clear draws its quad through the device's matrices (an orthographic projection
    // of the unit square, the world and view matrices the identity), like any other draw.
    static const std::string kSource = R"(#version 300 es
#ifdef VERTEX
uniform highp mat4 nuvro_ObjectToWorld;
uniform highp mat4 nuvro_MatrixVP;
in highp vec4 in_POSITION0;
in lowp vec4 in_COLOR0;
out lowp vec4 vs_COLOR0;
void main()
{
    vs_COLOR0 = in_COLOR0;
    gl_Position = nuvro_MatrixVP * (nuvro_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0));
}
#endif
#ifdef FRAGMENT
in lowp vec4 vs_COLOR0;
layout(location = 0) out lowp vec4 SV_Target0;
void main()
{
    SV_Target0 = vs_COLOR0;
}
#endif
)";
    return kSource;
}
