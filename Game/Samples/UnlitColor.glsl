#version 300 es
// The first scene's shader: every pixel of the mesh in the material's _Color.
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
precision mediump float;
uniform mediump vec4 _Color;
layout(location = 0) out mediump vec4 SV_Target0;
void main()
{
    SV_Target0 = _Color;
}
#endif
