#include "Tools/NuvroPack/CombineDepthNormalsShader.h"

const std::string& GetCombineDepthNormalsShaderSource()
{
    // The quad comes through the blit's matrices; its texture coordinates address the
    // screen-sized textures directly. "nuvro_WorldToCamera" looks along +z, so the normal
    // is mirrored in z to face the camera with +z.
    static const std::string kSource = R"(#version 300 es
#ifdef VERTEX
uniform highp mat4 nuvro_ObjectToWorld;
uniform highp mat4 nuvro_MatrixVP;
in highp vec4 in_POSITION0;
in highp vec2 in_TEXCOORD0;
out highp vec2 vs_TEXCOORD0;
void main()
{
    vs_TEXCOORD0 = in_TEXCOORD0;
    gl_Position = nuvro_MatrixVP * (nuvro_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0));
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraGBufferTexture2;
uniform highp mat4 nuvro_WorldToCamera;
uniform highp vec4 _ZBufferParams;
in highp vec2 vs_TEXCOORD0;
layout(location = 0) out highp vec4 SV_Target0;
void main()
{
    float depth = texture(_CameraDepthTexture, vs_TEXCOORD0).r;
    if (depth >= 1.0)
    {
        SV_Target0 = vec4(0.5, 0.5, 1.0, 1.0);
        return;
    }
    float linear01 = clamp(1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y), 0.0, 1.0);
    vec3 world = texture(_CameraGBufferTexture2, vs_TEXCOORD0).rgb * 2.0 - 1.0;
    vec3 view = normalize(mat3(nuvro_WorldToCamera) * world) * vec3(1.0, 1.0, -1.0);
    vec2 projected = view.xy / (max(view.z, -0.999) + 1.0) / 1.7777;
    float coarse = floor(linear01 * 255.0) / 255.0;
    float fine = clamp((linear01 - coarse) * 255.0, 0.0, 1.0);
    SV_Target0 = vec4(projected * 0.5 + 0.5, coarse, fine);
}
#endif
)";
    return kSource;
}
