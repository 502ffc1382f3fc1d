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

const std::string& GetGUITextureShaderSource()
{
    // Quads in pixels through the device's matrices; the vertex colour arrives halved, as
    // the splash hands it over, and is doubled back.
    static const std::string kSource = R"(#version 300 es
#ifdef VERTEX
uniform highp mat4 nuvro_ObjectToWorld;
uniform highp mat4 nuvro_MatrixVP;
in highp vec4 in_POSITION0;
in lowp vec4 in_COLOR0;
in highp vec2 in_TEXCOORD0;
out lowp vec4 vs_COLOR0;
out highp vec2 vs_TEXCOORD0;
void main()
{
    vs_COLOR0 = in_COLOR0;
    vs_TEXCOORD0 = in_TEXCOORD0;
    gl_Position = nuvro_MatrixVP * (nuvro_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0));
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
in lowp vec4 vs_COLOR0;
in highp vec2 vs_TEXCOORD0;
layout(location = 0) out lowp vec4 SV_Target0;
void main()
{
    SV_Target0 = 2.0 * vs_COLOR0 * texture(_MainTex, vs_TEXCOORD0);
}
#endif
)";
    return kSource;
}
