#version 300 es
// The default bundle's cube shader: the texture sampled at the mesh's first UV set,
// times the material's colour. nuvro-pack packs this text as the pass's OpenGL ES 3
// program; the device compiles the VERTEX and FRAGMENT blocks as the two stages.
#ifdef VERTEX
uniform highp mat4 nuvro_ObjectToWorld;
uniform highp mat4 nuvro_MatrixVP;
uniform highp vec4 _MainTex_ST;
in highp vec4 in_POSITION0;
in highp vec2 in_TEXCOORD0;
out highp vec2 vs_TEXCOORD0;
void main()
{
    vs_TEXCOORD0 = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;
    gl_Position = nuvro_MatrixVP * (nuvro_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0));
}
#endif
#ifdef FRAGMENT
precision mediump float;
uniform lowp sampler2D _MainTex;
uniform mediump vec4 _Color;
in highp vec2 vs_TEXCOORD0;
layout(location = 0) out mediump vec4 SV_Target0;
void main()
{
    SV_Target0 = texture(_MainTex, vs_TEXCOORD0) * _Color;
}
#endif
