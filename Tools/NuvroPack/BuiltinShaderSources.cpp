#include "Tools/NuvroPack/BuiltinShaderSources.h"

namespace
{
// The vertex stage of quads with a colour and a texture coordinate, through the device's
// matrices; the shaders below put their fragment stage after it.
const char* const kColouredQuadVertexStage = R"(#version 300 es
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
)";

std::string WithColouredQuadVertexStage(const char* fragmentStage)
{
    return std::string(kColouredQuadVertexStage) + fragmentStage;
}
} // namespace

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
    static const std::string kSource = WithColouredQuadVertexStage(R"(#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
in lowp vec4 vs_COLOR0;
in highp vec2 vs_TEXCOORD0;
layout(location = 0) out lowp vec4 SV_Target0;
void main()
{
    SV_Target0 = 2.0 * vs_COLOR0 * texture(_MainTex, vs_TEXCOORD0);
}
#endif
)");
    return kSource;
}

const std::string& GetTextShaderSource()
{
    static const std::string kSource = WithColouredQuadVertexStage(R"(#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform lowp vec4 _Color;
in lowp vec4 vs_COLOR0;
in highp vec2 vs_TEXCOORD0;
layout(location = 0) out lowp vec4 SV_Target0;
void main()
{
    lowp vec4 color = vs_COLOR0 * _Color;
    SV_Target0 = vec4(color.rgb, color.a * texture(_MainTex, vs_TEXCOORD0).a);
}
#endif
)");
    return kSource;
}

namespace
{
const std::string& StandardVertexStage()
{
    // World position, world normal (the object's inverse transpose) and UVs for the
    // lighting passes.
    static const std::string kSource = R"(#ifdef VERTEX
uniform highp mat4 nuvro_ObjectToWorld;
uniform highp mat4 nuvro_WorldToObject;
uniform highp mat4 nuvro_MatrixVP;
in highp vec4 in_POSITION0;
in highp vec3 in_NORMAL0;
in highp vec2 in_TEXCOORD0;
out highp vec3 vs_WORLD;
out highp vec3 vs_NORMAL;
out highp vec2 vs_TEXCOORD0;
void main()
{
    highp vec4 world = nuvro_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0);
    vs_WORLD = world.xyz;
    vs_NORMAL = (vec4(in_NORMAL0, 0.0) * nuvro_WorldToObject).xyz;
    vs_TEXCOORD0 = in_TEXCOORD0;
    gl_Position = nuvro_MatrixVP * world;
}
#endif
)";
    return kSource;
}

const std::string& StandardForwardBaseStage()
{
    // The main directional light and the ambient colour. With SHADOWS_DEPTH the light's
    // shadow map is looked up at the point's place in it: a depth map compared by hand,
    // over four taps around the point when SHADOWS_SOFT asks for soft edges. With
    // SHADOWS_SCREEN the light's shadows were collected on the screen (a tier with
    // cascades), already filtered, holding 1 where lit and the shadow's strength where
    // not: the pixel's value is the light's shadow, soft or hard alike.
    static const std::string kSource = R"(#ifdef FRAGMENT
precision highp float;
uniform lowp sampler2D _MainTex;
uniform mediump vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform mediump vec4 glstate_lightmodel_ambient;
#if defined(SHADOWS_DEPTH)
uniform highp mat4 nuvro_WorldToShadow0;
uniform highp sampler2D _ShadowMapTexture;
uniform highp vec4 _ShadowOffsets[4];
uniform highp vec4 _LightShadowData;
#elif defined(SHADOWS_SCREEN)
uniform mediump sampler2D _ShadowMapTexture;
uniform highp vec4 _ScreenParams;
#endif
in highp vec3 vs_WORLD;
in highp vec3 vs_NORMAL;
in highp vec2 vs_TEXCOORD0;
layout(location = 0) out mediump vec4 SV_Target0;
#if defined(SHADOWS_DEPTH)
float ShadowTap(highp vec3 coord)
{
    return coord.z <= texture(_ShadowMapTexture, coord.xy).r ? 1.0 : 0.0;
}
#endif
float Shadow()
{
#if defined(SHADOWS_DEPTH)
    highp vec4 coord = nuvro_WorldToShadow0 * vec4(vs_WORLD, 1.0);
    highp vec3 point = coord.xyz / coord.w;
#if defined(SHADOWS_SOFT)
    float lit = 0.25 * (ShadowTap(point + _ShadowOffsets[0].xyz) + ShadowTap(point + _ShadowOffsets[1].xyz) + ShadowTap(point + _ShadowOffsets[2].xyz) +
                        ShadowTap(point + _ShadowOffsets[3].xyz));
#else
    float lit = ShadowTap(point);
#endif
    return mix(_LightShadowData.x, 1.0, lit);
#elif defined(SHADOWS_SCREEN)
    return texture(_ShadowMapTexture, gl_FragCoord.xy / _ScreenParams.xy).r;
#else
    return 1.0;
#endif
}
void main()
{
    mediump vec4 albedo = texture(_MainTex, vs_TEXCOORD0) * _Color;
    highp vec3 normal = normalize(vs_NORMAL);
    float diffuse = max(dot(normal, normalize(_WorldSpaceLightPos0.xyz)), 0.0) * Shadow();
    SV_Target0 = vec4(albedo.rgb * (glstate_lightmodel_ambient.rgb + _LightColor0.rgb * diffuse), albedo.a);
}
#endif
)";
    return kSource;
}

// The shadow of a spot or point light at a world position, 1 where lit and the light's
// shadow strength ("_LightShadowData" x) where not. A spot light (SHADOWS_DEPTH) compares
// the point's depth in its map by hand; a point light (SHADOWS_CUBE) compares the point's
// distance from the light, over the range and shortened by the bias factor
// ("_LightProjectionParams" w), with the distance its cube holds in that direction. With
// SHADOWS_SOFT four taps around the point are averaged: a texel apart in the spot's map,
// a hundredth of the distance apart around the cube's direction.
const char* const kLocalLightShadowFunctions = R"(#if defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)
uniform highp vec4 _LightShadowData;
#endif
#if defined(SHADOWS_DEPTH)
uniform highp mat4 nuvro_WorldToShadow0;
uniform highp sampler2D _ShadowMapTexture;
uniform highp vec4 _ShadowOffsets[4];
float ShadowTap(highp vec3 coord)
{
    return coord.z <= texture(_ShadowMapTexture, coord.xy).r ? 1.0 : 0.0;
}
#endif
#if defined(SHADOWS_CUBE)
uniform highp samplerCube _ShadowMapTexture;
uniform highp vec4 _LightPositionRange;
uniform highp vec4 _LightProjectionParams;
float CubeShadowTap(highp vec3 direction, highp float distance)
{
    return distance <= texture(_ShadowMapTexture, direction).r ? 1.0 : 0.0;
}
#endif
float LocalLightShadow(highp vec3 world)
{
#if defined(SHADOWS_DEPTH)
    highp vec4 coord = nuvro_WorldToShadow0 * vec4(world, 1.0);
    highp vec3 point = coord.xyz / coord.w;
#if defined(SHADOWS_SOFT)
    float lit = 0.25 * (ShadowTap(point + _ShadowOffsets[0].xyz) + ShadowTap(point + _ShadowOffsets[1].xyz) + ShadowTap(point + _ShadowOffsets[2].xyz) +
                        ShadowTap(point + _ShadowOffsets[3].xyz));
#else
    float lit = ShadowTap(point);
#endif
    return mix(_LightShadowData.x, 1.0, lit);
#elif defined(SHADOWS_CUBE)
    highp vec3 direction = world - _LightPositionRange.xyz;
    highp float distance = length(direction) * _LightPositionRange.w * _LightProjectionParams.w;
#if defined(SHADOWS_SOFT)
    highp float apart = 0.01 * length(direction);
    float lit = 0.25 * (CubeShadowTap(direction + vec3(apart, apart, apart), distance) + CubeShadowTap(direction + vec3(-apart, -apart, apart), distance) +
                        CubeShadowTap(direction + vec3(-apart, apart, -apart), distance) + CubeShadowTap(direction + vec3(apart, -apart, -apart), distance));
#else
    float lit = CubeShadowTap(direction, distance);
#endif
    return mix(_LightShadowData.x, 1.0, lit);
#else
    return 1.0;
#endif
}
)";

// The engine's attenuation of a point or spot light, the curve of its attenuation
// texture, over t = the squared distance over the squared range: 1 / (1 + 25 t), faded in
// a straight line from its value at t = 0.64 to nothing at t = 1.
const char* const kLightAttenuationFunction = R"(float LightAttenuation(highp float t)
{
    highp float a = 1.0 / (1.0 + 25.0 * t);
    return t < 0.64000005 ? a : a * clamp(1.0 - (t - 0.64000005) / 0.35999995, 0.0, 1.0);
}
)";

const std::string& StandardForwardAddStage()
{
    // One more light added over the base: a directional light, which shines along its
    // direction at full strength everywhere (the engine gives its direction towards the
    // light with w 0), a point light whose strength falls from its
    // position to nothing at its range as the engine's attenuation does (the light matrix
    // scales the range to one), or a spot light, whose light also keeps inside its cone
    // with the soft spot's edge: the light matrix's w is 2 z / cot(half angle), so x / w
    // and y / w lie within the circle of radius one half in front of the light. A shadowed
    // light's shadow scales its light.
    static const std::string kSource = std::string(R"(#ifdef FRAGMENT
precision highp float;
uniform lowp sampler2D _MainTex;
uniform mediump vec4 _Color;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 _LightColor0;
uniform highp mat4 nuvro_WorldToLight;
)") + kLocalLightShadowFunctions + kLightAttenuationFunction + R"(in highp vec3 vs_WORLD;
in highp vec3 vs_NORMAL;
in highp vec2 vs_TEXCOORD0;
layout(location = 0) out mediump vec4 SV_Target0;
// The soft spot's edge, the one the engine's spot cookie holds: full light out to 3/4 of
// the cone's radius, fading to nothing at its edge (r is 1 there).
float SpotConeEdge(highp float r) { return clamp((1.0 - r) * 4.0, 0.0, 1.0); }
void main()
{
    mediump vec4 albedo = texture(_MainTex, vs_TEXCOORD0) * _Color;
    highp vec3 normal = normalize(vs_NORMAL);
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - vs_WORLD * _WorldSpaceLightPos0.w;
#if defined(DIRECTIONAL)
    float diffuse = max(dot(normal, normalize(toLight)), 0.0);
#else
    highp vec3 lightSpace = (nuvro_WorldToLight * vec4(vs_WORLD, 1.0)).xyz;
    float diffuse = max(dot(normal, normalize(toLight)), 0.0) * LightAttenuation(dot(lightSpace, lightSpace));
#endif
#if defined(SPOT)
    highp vec4 cone = nuvro_WorldToLight * vec4(vs_WORLD, 1.0);
    diffuse *= cone.w > 0.0 ? SpotConeEdge(2.0 * length(cone.xy / cone.w)) : 0.0;
#endif
    diffuse *= LocalLightShadow(vs_WORLD);
    SV_Target0 = vec4(albedo.rgb * _LightColor0.rgb * diffuse, 0.0);
}
#endif
)";
    return kSource;
}

const std::string& StandardDeferredStage()
{
    // The surface into the G-buffer: albedo, the specular colour the reflections are
    // tinted by ("_SpecColor", none by default), the normal packed into 0..1, and
    // the ambient light as the light buffer's start. An LDR light buffer holds light as
    // 2^-light, so that lights multiplied into it add up and the final pass decodes it.
    static const std::string kSource = R"(#ifdef FRAGMENT
precision highp float;
uniform lowp sampler2D _MainTex;
uniform mediump vec4 _Color;
uniform mediump vec4 _SpecColor;
uniform mediump vec4 glstate_lightmodel_ambient;
in highp vec3 vs_WORLD;
in highp vec3 vs_NORMAL;
in highp vec2 vs_TEXCOORD0;
layout(location = 0) out mediump vec4 SV_Target0;
layout(location = 1) out mediump vec4 SV_Target1;
layout(location = 2) out mediump vec4 SV_Target2;
layout(location = 3) out mediump vec4 SV_Target3;
void main()
{
    mediump vec4 albedo = texture(_MainTex, vs_TEXCOORD0) * _Color;
    highp vec3 normal = normalize(vs_NORMAL);
    SV_Target0 = vec4(albedo.rgb, 1.0);
    SV_Target1 = _SpecColor;
    SV_Target2 = vec4(normal * 0.5 + 0.5, 1.0);
    highp vec3 ambient = albedo.rgb * glstate_lightmodel_ambient.rgb;
#if defined(NUVRO_HDR_ON)
    SV_Target3 = vec4(ambient, 1.0);
#else
    SV_Target3 = vec4(exp2(-ambient), 1.0);
#endif
}
#endif
)";
    return kSource;
}

const std::string& StandardPrePassBaseStage()
{
    // The surface's normal, packed into 0..1, for the light pre-pass's lights; no specular.
    static const std::string kSource = R"(#ifdef FRAGMENT
precision highp float;
in highp vec3 vs_WORLD;
in highp vec3 vs_NORMAL;
in highp vec2 vs_TEXCOORD0;
layout(location = 0) out mediump vec4 SV_Target0;
void main()
{
    SV_Target0 = vec4(normalize(vs_NORMAL) * 0.5 + 0.5, 0.0);
}
#endif
)";
    return kSource;
}

const std::string& StandardPrePassFinalStage()
{
    // The albedo lit by the ambient light and by the light the pre-pass gathered at the
    // pixel: stored as 2^-light in an LDR light buffer, as is with NUVRO_HDR_ON.
    static const std::string kSource = R"(#ifdef FRAGMENT
precision highp float;
uniform lowp sampler2D _MainTex;
uniform mediump vec4 _Color;
uniform mediump vec4 glstate_lightmodel_ambient;
uniform mediump sampler2D _LightBuffer;
uniform highp vec4 _ScreenParams;
in highp vec3 vs_WORLD;
in highp vec3 vs_NORMAL;
in highp vec2 vs_TEXCOORD0;
layout(location = 0) out mediump vec4 SV_Target0;
void main()
{
    mediump vec4 albedo = texture(_MainTex, vs_TEXCOORD0) * _Color;
    highp vec3 stored = texture(_LightBuffer, gl_FragCoord.xy / _ScreenParams.xy).rgb;
#if defined(NUVRO_HDR_ON)
    highp vec3 light = stored;
#else
    highp vec3 light = -log2(max(stored, vec3(1.0 / 4096.0)));
#endif
    SV_Target0 = vec4(albedo.rgb * (glstate_lightmodel_ambient.rgb + light), albedo.a);
}
#endif
)";
    return kSource;
}

// The text of the keywords' variant: each keyword defined after the version line.
std::string WithKeywords(const std::vector<std::string>& keywords, const std::string& body)
{
    std::string text = "#version 300 es\n";
    for (const std::string& keyword : keywords)
        text += "#define " + keyword + " 1\n";
    return text + body;
}
} // namespace

std::vector<BuiltinProgramVariant> GetStandardForwardBasePrograms()
{
    std::vector<BuiltinProgramVariant> programs;
    for (const std::vector<std::string>& keywords : std::vector<std::vector<std::string>>{
             {}, {"SHADOWS_DEPTH"}, {"SHADOWS_DEPTH", "SHADOWS_SOFT"}, {"SHADOWS_SCREEN"}, {"SHADOWS_SCREEN", "SHADOWS_SOFT"}})
        programs.push_back({keywords, WithKeywords(keywords, StandardVertexStage() + StandardForwardBaseStage())});
    return programs;
}

std::vector<BuiltinProgramVariant> GetStandardForwardAddPrograms()
{
    std::vector<BuiltinProgramVariant> programs;
    for (const std::vector<std::string>& keywords : std::vector<std::vector<std::string>>{{},
                                                                                          {"DIRECTIONAL"},
                                                                                          {"SPOT"},
                                                                                          {"SHADOWS_CUBE"},
                                                                                          {"SHADOWS_CUBE", "SHADOWS_SOFT"},
                                                                                          {"SPOT", "SHADOWS_DEPTH"},
                                                                                          {"SPOT", "SHADOWS_DEPTH", "SHADOWS_SOFT"}})
        programs.push_back({keywords, WithKeywords(keywords, StandardVertexStage() + StandardForwardAddStage())});
    return programs;
}

std::vector<BuiltinProgramVariant> GetStandardDeferredPrograms()
{
    std::vector<BuiltinProgramVariant> programs;
    for (const std::vector<std::string>& keywords : std::vector<std::vector<std::string>>{{}, {"NUVRO_HDR_ON"}})
        programs.push_back({keywords, WithKeywords(keywords, StandardVertexStage() + StandardDeferredStage())});
    return programs;
}

std::string GetStandardPrePassBaseProgram()
{
    return WithKeywords({}, StandardVertexStage() + StandardPrePassBaseStage());
}

std::vector<BuiltinProgramVariant> GetStandardPrePassFinalPrograms()
{
    std::vector<BuiltinProgramVariant> programs;
    for (const std::vector<std::string>& keywords : std::vector<std::vector<std::string>>{{}, {"NUVRO_HDR_ON"}})
        programs.push_back({keywords, WithKeywords(keywords, StandardVertexStage() + StandardPrePassFinalStage())});
    return programs;
}

namespace
{
const std::string& DeferredScreenVertexStage()
{
    // A light's screen quad (the device's matrices then map 0..1 onto the view and the
    // normal carries the camera-space ray to the corner) or its volume mesh, whose ray is
    // the vertex's own camera-space position.
    static const std::string kSource = R"(#ifdef VERTEX
uniform highp mat4 nuvro_ObjectToWorld;
uniform highp mat4 nuvro_MatrixV;
uniform highp mat4 nuvro_MatrixVP;
uniform highp float _LightAsQuad;
in highp vec4 in_POSITION0;
in highp vec3 in_NORMAL0;
out highp vec3 vs_RAY;
void main()
{
    highp vec4 world = nuvro_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0);
    gl_Position = nuvro_MatrixVP * world;
    vs_RAY = mix((nuvro_MatrixV * world).xyz, in_NORMAL0, _LightAsQuad);
}
#endif
)";
    return kSource;
}

const std::string& DeferredLightStage()
{
    // One light over the G-buffer pixels its stencil test lets through: the diffuse light
    // of the albedo and normal there, from the light's direction, or for point and spot
    // lights from its position, falling to nothing at its range as the engine's attenuation
    // does (the point's position is rebuilt from the depth along the ray); a spot light's
    // light also keeps inside its cone, shaped by its cookie ("_LightTexture0", the scene's
    // soft spot when it has none of its own) over the cone's projection, which the light
    // matrix is (x / w and y / w within 0..1, the axis at one half) in front of the light.
    // A shadowed directional light (SHADOWS_SCREEN) takes its light at each pixel from the
    // screen-space shadows collected for it, which hold 1 where lit and the shadow's strength where not. A shadowed spot
    // light (SHADOWS_DEPTH) compares the point's depth in its shadow map by hand, over four
    // taps when SHADOWS_SOFT asks for soft edges, as the forward base pass does; a shadowed
    // point light (SHADOWS_CUBE) compares its distance with the one its cube holds, as the
    // pass for further lights does. Added into an HDR
    // light buffer, multiplied into an LDR one as 2^-light. The light pre-pass (NUVRO_LIGHT_PREPASS) lights white from the
    // normals buffer: its objects' final pass multiplies the light by their albedo.
    static const std::string kSource = std::string(R"(#ifdef FRAGMENT
precision highp float;
uniform highp sampler2D _CameraDepthTexture;
#if defined(NUVRO_LIGHT_PREPASS)
uniform mediump sampler2D _CameraNormalsTexture;
#else
uniform mediump sampler2D _CameraGBufferTexture0;
uniform mediump sampler2D _CameraGBufferTexture2;
#endif
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp mat4 nuvro_CameraToWorld;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform mediump vec4 _LightColor;
uniform highp mat4 nuvro_WorldToLight;
#if defined(SPOT)
uniform lowp sampler2D _LightTexture0;
#endif
#if defined(SHADOWS_SCREEN)
uniform mediump sampler2D _ShadowMapTexture;
#endif
)") + kLocalLightShadowFunctions + kLightAttenuationFunction + R"(in highp vec3 vs_RAY;
layout(location = 0) out mediump vec4 SV_Target0;
void main()
{
    highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
#if defined(NUVRO_LIGHT_PREPASS)
    mediump vec3 albedo = vec3(1.0);
    highp vec3 normal = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#else
    mediump vec3 albedo = texture(_CameraGBufferTexture0, uv).rgb;
    highp vec3 normal = normalize(texture(_CameraGBufferTexture2, uv).xyz * 2.0 - 1.0);
#endif
#if defined(DIRECTIONAL) || defined(DIRECTIONAL_COOKIE)
    highp vec3 toLight = -_LightDir.xyz;
    highp float attenuation = 1.0;
#if defined(SHADOWS_SCREEN)
    attenuation = texture(_ShadowMapTexture, uv).r;
#endif
#else
    highp float nearPlane = _ProjectionParams.y, farPlane = _ProjectionParams.z;
    highp float depth = texture(_CameraDepthTexture, uv).r * 2.0 - 1.0;
    highp float eyeDepth = 2.0 * nearPlane * farPlane / ((farPlane + nearPlane) - depth * (farPlane - nearPlane));
    // The camera-to-world matrix takes camera space with z pointing forward.
    highp vec3 camera = vec3(vs_RAY.xy * (eyeDepth / max(abs(vs_RAY.z), 1e-6)), eyeDepth);
    highp vec3 world = (nuvro_CameraToWorld * vec4(camera, 1.0)).xyz;
    highp vec3 toLight = _LightPos.xyz - world;
    highp float attenuation = LightAttenuation(dot(toLight, toLight) * _LightPos.w);
#if defined(SPOT)
    highp vec4 cone = nuvro_WorldToLight * vec4(world, 1.0);
    attenuation *= dot(world - _LightPos.xyz, _LightDir.xyz) > 0.0 ? texture(_LightTexture0, cone.xy / cone.w).a : 0.0;
#endif
    attenuation *= LocalLightShadow(world);
#endif
    highp float diffuse = max(dot(normal, normalize(toLight)), 0.0) * attenuation;
    highp vec3 light = albedo * _LightColor.rgb * diffuse;
#if defined(NUVRO_HDR_ON)
    SV_Target0 = vec4(light, 0.0);
#else
    SV_Target0 = vec4(exp2(-light), 1.0);
#endif
}
#endif
)";
    return kSource;
}

const std::string& DeferredFinalStage()
{
    // The LDR light buffer decoded into the camera's target.
    static const std::string kSource = R"(#ifdef FRAGMENT
precision highp float;
uniform mediump sampler2D _LightBuffer;
uniform highp vec4 _ScreenParams;
in highp vec3 vs_RAY;
layout(location = 0) out mediump vec4 SV_Target0;
void main()
{
    highp vec3 encoded = texture(_LightBuffer, gl_FragCoord.xy / _ScreenParams.xy).rgb;
    SV_Target0 = vec4(-log2(max(encoded, vec3(1.0 / 4096.0))), 1.0);
}
#endif
)";
    return kSource;
}

// The light types and the ways their shadows come: the sun's as the screen-space mask
// (soft or hard, the mask is sampled alike), a spot light's as its own depth map, a point
// light's as its distance cube.
const std::vector<std::vector<std::string>>& DeferredLightKeywordSets()
{
    static const std::vector<std::vector<std::string>> kSets = {
        {"DIRECTIONAL"}, {"DIRECTIONAL", "SHADOWS_SCREEN"}, {"DIRECTIONAL", "SHADOWS_SCREEN", "SHADOWS_SOFT"},
        {"POINT"},       {"POINT", "SHADOWS_CUBE"},         {"POINT", "SHADOWS_CUBE", "SHADOWS_SOFT"},
        {"SPOT"},        {"SPOT", "SHADOWS_DEPTH"},         {"SPOT", "SHADOWS_DEPTH", "SHADOWS_SOFT"}};
    return kSets;
}
} // namespace

std::vector<BuiltinProgramVariant> GetDeferredLightPrograms()
{
    std::vector<BuiltinProgramVariant> programs;
    for (const std::vector<std::string>& light : DeferredLightKeywordSets())
        for (const bool hdr : {false, true})
        {
            std::vector<std::string> keywords = light;
            if (hdr)
                keywords.push_back("NUVRO_HDR_ON");
            programs.push_back({keywords, WithKeywords(keywords, DeferredScreenVertexStage() + DeferredLightStage())});
        }
    return programs;
}

std::string GetDeferredFinalProgram()
{
    return WithKeywords({}, DeferredScreenVertexStage() + DeferredFinalStage());
}

std::vector<BuiltinProgramVariant> GetPrePassLightPrograms(bool hdr)
{
    // The pass, not a keyword, tells HDR from LDR here.
    const std::string defines = std::string("#define NUVRO_LIGHT_PREPASS 1\n") + (hdr ? "#define NUVRO_HDR_ON 1\n" : "");
    std::vector<BuiltinProgramVariant> programs;
    for (const std::vector<std::string>& light : DeferredLightKeywordSets())
        programs.push_back({light, WithKeywords(light, defines + DeferredScreenVertexStage() + DeferredLightStage())});
    return programs;
}

namespace
{
const std::string& DeferredReflectionStage()
{
    // One reflection over the G-buffer pixels its stencil test lets through: the cube
    // "nuvro_SpecCube0" seen along the view ray mirrored about the surface's normal (from
    // where the ray would leave the box when the probe projects onto it, "_ProbePosition"
    // w), decoded by its decode values and tinted by the surface's specular colour. The
    // alpha weighs the probe over what lies under it: one deep inside its box, falling to
    // nothing over the blend distance ("nuvro_SpecCube1_ProbePosition" w) at the box's faces.
    static const std::string kSource = R"(#ifdef FRAGMENT
precision highp float;
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraGBufferTexture1;
uniform mediump sampler2D _CameraGBufferTexture2;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp mat4 nuvro_CameraToWorld;
uniform highp samplerCube nuvro_SpecCube0;
uniform highp vec4 nuvro_SpecCube0_HDR;
uniform highp vec4 nuvro_SpecCube0_BoxMax;
uniform highp vec4 nuvro_SpecCube0_BoxMin;
uniform highp vec4 nuvro_SpecCube0_ProbePosition;
uniform highp vec4 nuvro_SpecCube1_ProbePosition;
in highp vec3 vs_RAY;
layout(location = 0) out mediump vec4 SV_Target0;
void main()
{
    highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    mediump vec3 specular = texture(_CameraGBufferTexture1, uv).rgb;
    highp vec3 normal = normalize(texture(_CameraGBufferTexture2, uv).xyz * 2.0 - 1.0);
    highp float nearPlane = _ProjectionParams.y, farPlane = _ProjectionParams.z;
    highp float depth = texture(_CameraDepthTexture, uv).r * 2.0 - 1.0;
    highp float eyeDepth = 2.0 * nearPlane * farPlane / ((farPlane + nearPlane) - depth * (farPlane - nearPlane));
    highp vec3 camera = vec3(vs_RAY.xy * (eyeDepth / max(abs(vs_RAY.z), 1e-6)), eyeDepth);
    highp vec3 world = (nuvro_CameraToWorld * vec4(camera, 1.0)).xyz;
    highp vec3 eye = (nuvro_CameraToWorld * vec4(0.0, 0.0, 0.0, 1.0)).xyz;
    highp vec3 direction = reflect(normalize(world - eye), normal);
    if (nuvro_SpecCube0_ProbePosition.w > 0.0)
    {
        highp vec3 safe = mix(vec3(-1e-6), vec3(1e-6), step(0.0, direction)) + direction;
        highp vec3 exits = (mix(nuvro_SpecCube0_BoxMin.xyz, nuvro_SpecCube0_BoxMax.xyz, step(0.0, direction)) - world) / safe;
        highp float along = min(min(exits.x, exits.y), exits.z);
        direction = world + direction * along - nuvro_SpecCube0_ProbePosition.xyz;
    }
    highp vec4 encoded = textureLod(nuvro_SpecCube0, direction, 0.0);
    highp float scale = nuvro_SpecCube0_HDR.w == 1.0 ? pow(max(encoded.a, 0.0), nuvro_SpecCube0_HDR.y) : 1.0;
    highp vec3 reflection = specular * encoded.rgb * (nuvro_SpecCube0_HDR.x * scale);
    highp vec3 inside = min(world - nuvro_SpecCube0_BoxMin.xyz, nuvro_SpecCube0_BoxMax.xyz - world);
    highp float weight = clamp(min(min(inside.x, inside.y), inside.z) / nuvro_SpecCube1_ProbePosition.w, 0.0, 1.0);
    SV_Target0 = vec4(reflection, weight);
}
#endif
)";
    return kSource;
}

const std::string& DeferredReflectionCompositeStage()
{
    // The reflections buffer added to the light: into an HDR light buffer as it is, into
    // an LDR one (which holds 2^-light and is multiplied into) as 2^-reflection.
    static const std::string kSource = R"(#ifdef FRAGMENT
precision highp float;
uniform mediump sampler2D _CameraReflectionsTexture;
uniform highp vec4 _ScreenParams;
in highp vec3 vs_RAY;
layout(location = 0) out mediump vec4 SV_Target0;
void main()
{
    highp vec3 reflection = texture(_CameraReflectionsTexture, gl_FragCoord.xy / _ScreenParams.xy).rgb;
#if defined(NUVRO_HDR_ON)
    SV_Target0 = vec4(reflection, 0.0);
#else
    SV_Target0 = vec4(exp2(-reflection), 1.0);
#endif
}
#endif
)";
    return kSource;
}
} // namespace

std::string GetDeferredReflectionProgram()
{
    return WithKeywords({}, DeferredScreenVertexStage() + DeferredReflectionStage());
}

std::vector<BuiltinProgramVariant> GetDeferredReflectionCompositePrograms()
{
    std::vector<BuiltinProgramVariant> programs;
    for (const std::vector<std::string>& keywords : std::vector<std::vector<std::string>>{{}, {"NUVRO_HDR_ON"}})
        programs.push_back({keywords, WithKeywords(keywords, DeferredScreenVertexStage() + DeferredReflectionCompositeStage())});
    return programs;
}

const std::string& GetStandardMetaProgram()
{
    static const std::string kSource = R"(#version 300 es
#ifdef VERTEX
uniform highp vec4 nuvro_LightmapST;
uniform highp vec4 nuvro_DynamicLightmapST;
uniform highp vec4 nuvro_MetaVertexControl;
uniform highp vec4 _MainTex_ST;
in highp vec4 in_POSITION0;
in highp vec2 in_TEXCOORD0;
in highp vec2 in_TEXCOORD1;
in highp vec2 in_TEXCOORD2;
out highp vec2 vs_TEXCOORD0;
void main()
{
    highp vec2 atlas = nuvro_MetaVertexControl.x > 0.0 ? in_TEXCOORD1 * nuvro_LightmapST.xy + nuvro_LightmapST.zw
                                                      : in_TEXCOORD2 * nuvro_DynamicLightmapST.xy + nuvro_DynamicLightmapST.zw;
    vs_TEXCOORD0 = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;
    // The atlas's unit square fills the target.
    gl_Position = vec4(atlas * 2.0 - 1.0, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform lowp sampler2D _MainTex;
uniform mediump vec4 _Color;
uniform highp vec4 nuvro_MetaFragmentControl;
uniform highp float nuvro_OneOverOutputBoost;
uniform highp float nuvro_MaxOutputValue;
in highp vec2 vs_TEXCOORD0;
layout(location = 0) out highp vec4 SV_Target0;
void main()
{
    if (nuvro_MetaFragmentControl.x > 0.0)
    {
        vec3 albedo = (_Color * texture(_MainTex, vs_TEXCOORD0)).rgb;
        albedo = pow(max(albedo, vec3(0.0)), vec3(clamp(nuvro_OneOverOutputBoost, 0.0, 1.0)));
        SV_Target0 = vec4(min(albedo, vec3(nuvro_MaxOutputValue)), 1.0);
    }
    else
        SV_Target0 = vec4(0.0, 0.0, 0.0, 1.0);
}
#endif
)";
    return kSource;
}

std::vector<BuiltinProgramVariant> GetShadowCasterPrograms()
{
    // From the light's camera the map rendering sets: depth only, or for a point light's
    // cube (SHADOWS_CUBE) the distance from the light, pushed away by the light's bias
    // ("nuvro_LightShadowBias" x) and over its range ("_LightPositionRange" w), which is
    // what the light's shaders compare with; the cube is cleared to 1, as far as the range.
    static const std::string kSource = R"(#ifdef VERTEX
uniform highp mat4 nuvro_ObjectToWorld;
uniform highp mat4 nuvro_MatrixVP;
in highp vec4 in_POSITION0;
out highp vec3 vs_WORLD;
void main()
{
    highp vec4 world = nuvro_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0);
    vs_WORLD = world.xyz;
    gl_Position = nuvro_MatrixVP * world;
}
#endif
#ifdef FRAGMENT
precision highp float;
#if defined(SHADOWS_CUBE)
uniform highp vec4 _LightPositionRange;
uniform highp vec4 nuvro_LightShadowBias;
#endif
in highp vec3 vs_WORLD;
layout(location = 0) out highp vec4 SV_Target0;
void main()
{
#if defined(SHADOWS_CUBE)
    SV_Target0 = vec4((length(vs_WORLD - _LightPositionRange.xyz) + nuvro_LightShadowBias.x) * _LightPositionRange.w);
#else
    SV_Target0 = vec4(0.0);
#endif
}
#endif
)";
    std::vector<BuiltinProgramVariant> programs;
    for (const std::vector<std::string>& keywords : std::vector<std::vector<std::string>>{{}, {"SHADOWS_CUBE"}})
        programs.push_back({keywords, WithKeywords(keywords, kSource)});
    return programs;
}

std::string GetScreenSpaceShadowsProgram(bool soft)
{
    // The collection's full-screen quad: texture coordinate 0 is the screen position,
    // 1 the ray to the far plane's corner in view space, z forward as the camera-to-world
    // matrix takes it (the split distances count along that z). Each pixel's view-space point is
    // the ray scaled by the camera depth's linear distance; the cascade is the one whose
    // split range holds its depth; the result is the light's shadow strength where the
    // point is in shadow, 1 where lit. SHADOWS_SOFT averages four taps.
    static const std::string kSource = R"(#ifdef VERTEX
uniform highp mat4 nuvro_ObjectToWorld;
uniform highp mat4 nuvro_MatrixVP;
in highp vec4 in_POSITION0;
in highp vec2 in_TEXCOORD0;
in highp vec3 in_TEXCOORD1;
out highp vec2 vs_TEXCOORD0;
out highp vec3 vs_TEXCOORD1;
void main()
{
    vs_TEXCOORD0 = in_TEXCOORD0;
    vs_TEXCOORD1 = in_TEXCOORD1;
    gl_Position = nuvro_MatrixVP * (nuvro_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0));
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _ShadowMapTexture;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 nuvro_CameraToWorld;
uniform highp mat4 nuvro_WorldToShadow[4];
uniform highp vec4 _LightSplitsNear;
uniform highp vec4 _LightSplitsFar;
uniform highp vec4 _LightShadowData;
uniform highp vec4 _ShadowOffsets[4];
in highp vec2 vs_TEXCOORD0;
in highp vec3 vs_TEXCOORD1;
layout(location = 0) out mediump vec4 SV_Target0;
float CollectTap(highp vec3 coord)
{
    return coord.z <= texture(_ShadowMapTexture, coord.xy).r ? 1.0 : 0.0;
}
void main()
{
    highp float depth = texture(_CameraDepthTexture, vs_TEXCOORD0).r;
    highp float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp vec4 view = vec4(vs_TEXCOORD1 * linear01, 1.0);
    highp vec3 world = (nuvro_CameraToWorld * view).xyz;
    highp vec4 near = vec4(greaterThanEqual(vec4(view.z), _LightSplitsNear));
    highp vec4 far = vec4(lessThan(vec4(view.z), _LightSplitsFar));
    highp vec4 weights = near * far;
    highp vec4 coord = nuvro_WorldToShadow[0] * vec4(world, 1.0) * weights.x + nuvro_WorldToShadow[1] * vec4(world, 1.0) * weights.y +
                       nuvro_WorldToShadow[2] * vec4(world, 1.0) * weights.z + nuvro_WorldToShadow[3] * vec4(world, 1.0) * weights.w;
    highp vec3 point = coord.xyz / max(coord.w, 0.000001);
#if defined(SHADOWS_SOFT)
    float lit = 0.25 * (CollectTap(point + _ShadowOffsets[0].xyz) + CollectTap(point + _ShadowOffsets[1].xyz) + CollectTap(point + _ShadowOffsets[2].xyz) +
                        CollectTap(point + _ShadowOffsets[3].xyz));
#else
    float lit = CollectTap(point);
#endif
    SV_Target0 = vec4(mix(_LightShadowData.x, 1.0, lit));
}
#endif
)";
    return WithKeywords(soft ? std::vector<std::string>{"SHADOWS_SOFT"} : std::vector<std::string>{}, kSource);
}

const std::string& GetSpriteShaderSource()
{
    static const std::string kSource = WithColouredQuadVertexStage(R"(#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
in lowp vec4 vs_COLOR0;
in highp vec2 vs_TEXCOORD0;
layout(location = 0) out lowp vec4 SV_Target0;
void main()
{
    SV_Target0 = texture(_MainTex, vs_TEXCOORD0) * vs_COLOR0;
}
#endif
)");
    return kSource;
}

namespace
{
// The blit's unit quad through the device's orthographic matrices; its texture coordinates
// are scaled and offset by "_MainTex_ST", the part of the source the blit reads. The copy
// and the video conversion passes share it.
const char* const kBlitVertexStage = R"(#version 300 es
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
)";
} // namespace

const std::string& GetBlitCopyShaderSource()
{
    // The source copied as it is.
    static const std::string kSource = std::string(kBlitVertexStage) + R"(#ifdef FRAGMENT
uniform mediump sampler2D _MainTex;
in highp vec2 vs_TEXCOORD0;
layout(location = 0) out mediump vec4 SV_Target0;
void main()
{
    SV_Target0 = texture(_MainTex, vs_TEXCOORD0);
}
#endif
)";
    return kSource;
}

const std::string& GetBlitCopyDepthShaderSource()
{
    static const std::string kSource = std::string(kBlitVertexStage) + R"(#ifdef FRAGMENT
uniform highp sampler2D _MainTex;
in highp vec2 vs_TEXCOORD0;
layout(location = 0) out highp vec4 SV_Target0;
void main()
{
    SV_Target0 = vec4(texture(_MainTex, vs_TEXCOORD0).r);
}
#endif
)";
    return kSource;
}

const std::string& GetConvertTextureShaderSource()
{
    // The quad's texture coordinates span the face; the direction through each point is
    // the cube map's own face layout.
    static const std::string kSource = std::string(kBlitVertexStage) + R"(#ifdef FRAGMENT
uniform mediump samplerCube _MainTex;
uniform highp float _faceIndex;
in highp vec2 vs_TEXCOORD0;
layout(location = 0) out mediump vec4 SV_Target0;
void main()
{
    highp vec2 st = vs_TEXCOORD0 * 2.0 - 1.0;
    highp vec3 direction;
    int face = int(_faceIndex + 0.5);
    if (face == 0)
        direction = vec3(1.0, -st.y, -st.x);
    else if (face == 1)
        direction = vec3(-1.0, -st.y, st.x);
    else if (face == 2)
        direction = vec3(st.x, 1.0, st.y);
    else if (face == 3)
        direction = vec3(st.x, -1.0, -st.y);
    else if (face == 4)
        direction = vec3(st.x, -st.y, 1.0);
    else
        direction = vec3(-st.x, -st.y, -1.0);
    SV_Target0 = texture(_MainTex, direction);
}
#endif
)";
    return kSource;
}

const std::string& GetBlitToDepthShaderSource()
{
    static const std::string kSource = std::string(kBlitVertexStage) + R"(#ifdef FRAGMENT
uniform highp sampler2D _MainTex;
in highp vec2 vs_TEXCOORD0;
void main()
{
    gl_FragDepth = texture(_MainTex, vs_TEXCOORD0).r;
}
#endif
)";
    return kSource;
}

const std::string& GetBlitTexArraySliceShaderSource()
{
    static const std::string kSource = std::string(kBlitVertexStage) + R"(#ifdef FRAGMENT
uniform mediump sampler2DArray _MainTex;
uniform highp float _ArraySliceIndex;
in highp vec2 vs_TEXCOORD0;
layout(location = 0) out mediump vec4 SV_Target0;
void main()
{
    SV_Target0 = texture(_MainTex, vec3(vs_TEXCOORD0, _ArraySliceIndex));
}
#endif
)";
    return kSource;
}

const std::string& GetBlitTexArraySliceToDepthShaderSource()
{
    static const std::string kSource = std::string(kBlitVertexStage) + R"(#ifdef FRAGMENT
uniform highp sampler2DArray _MainTex;
uniform highp float _ArraySliceIndex;
in highp vec2 vs_TEXCOORD0;
void main()
{
    gl_FragDepth = texture(_MainTex, vec3(vs_TEXCOORD0, _ArraySliceIndex)).r;
}
#endif
)";
    return kSource;
}

namespace
{
// The blit's quad for programs that read multisampled textures: OpenGL ES 3.1 and later.
std::string BlitVertexStageAtVersion(const char* version)
{
    const std::string stage = kBlitVertexStage;
    return std::string("#version ") + version + stage.substr(stage.find('\n'));
}
} // namespace

const std::string& GetBlitToDepthMSAAShaderSource()
{
    // A depth cannot be averaged: the first sample of the texel under the point is taken.
    static const std::string kSource = BlitVertexStageAtVersion("310 es") + R"(#ifdef FRAGMENT
uniform highp sampler2DMS _MainTex;
in highp vec2 vs_TEXCOORD0;
void main()
{
    highp ivec2 size = textureSize(_MainTex);
    highp ivec2 texel = clamp(ivec2(vs_TEXCOORD0 * vec2(size)), ivec2(0), size - 1);
    gl_FragDepth = texelFetch(_MainTex, texel, 0).r;
}
#endif
)";
    return kSource;
}

const std::string& GetBlitTexArraySliceToDepthMSAAShaderSource()
{
    static const std::string kSource = BlitVertexStageAtVersion("320 es") + R"(#ifdef FRAGMENT
uniform highp sampler2DMSArray _MainTex;
uniform highp float _ArraySliceIndex;
in highp vec2 vs_TEXCOORD0;
void main()
{
    highp ivec2 size = textureSize(_MainTex).xy;
    highp ivec2 texel = clamp(ivec2(vs_TEXCOORD0 * vec2(size)), ivec2(0), size - 1);
    gl_FragDepth = texelFetch(_MainTex, ivec3(texel, int(_ArraySliceIndex + 0.5)), 0).r;
}
#endif
)";
    return kSource;
}

namespace
{
// A quad through the device's orthographic matrices whose three-component texture
// coordinates are the directions into the cube map.
const char* const kCubeFaceVertexStage = R"(#version 300 es
#ifdef VERTEX
uniform highp mat4 nuvro_ObjectToWorld;
uniform highp mat4 nuvro_MatrixVP;
in highp vec4 in_POSITION0;
in highp vec3 in_TEXCOORD0;
out highp vec3 vs_TEXCOORD0;
void main()
{
    vs_TEXCOORD0 = in_TEXCOORD0;
    gl_Position = nuvro_MatrixVP * (nuvro_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0));
}
#endif
)";
} // namespace

const std::string& GetCubeCopyShaderSource()
{
    static const std::string kSource = std::string(kCubeFaceVertexStage) + R"(#ifdef FRAGMENT
uniform mediump samplerCube _MainTex;
uniform highp float _Level;
in highp vec3 vs_TEXCOORD0;
layout(location = 0) out mediump vec4 SV_Target0;
void main()
{
    SV_Target0 = textureLod(_MainTex, vs_TEXCOORD0, _Level);
}
#endif
)";
    return kSource;
}

const std::string& GetCubeBlendShaderSource()
{
    static const std::string kSource = std::string(kCubeFaceVertexStage) + R"(#ifdef FRAGMENT
uniform mediump samplerCube _TexA;
uniform mediump samplerCube _TexB;
uniform highp float _value;
uniform highp float _Level;
in highp vec3 vs_TEXCOORD0;
layout(location = 0) out mediump vec4 SV_Target0;
void main()
{
    SV_Target0 = mix(textureLod(_TexA, vs_TEXCOORD0, _Level), textureLod(_TexB, vs_TEXCOORD0, _Level), _value);
}
#endif
)";
    return kSource;
}

const std::string& GetCubeBlurShaderSource()
{
    // The taps lie on the plane through the direction's point on the unit cube, along the
    // two face axes; their weights fall off as a Gaussian whose deviation is half the radius.
    static const std::string kSource = std::string(kCubeFaceVertexStage) + R"(#ifdef FRAGMENT
uniform mediump samplerCube _MainTex;
uniform highp float _Level;
uniform highp float _Texel;
uniform highp float _Scale;
uniform highp float _Radius;
in highp vec3 vs_TEXCOORD0;
layout(location = 0) out mediump vec4 SV_Target0;
void main()
{
    highp vec3 direction = vs_TEXCOORD0;
    highp vec3 extent = abs(direction);
    highp vec3 first;
    highp vec3 second;
    if (extent.x >= extent.y && extent.x >= extent.z)
    {
        first = vec3(0.0, 0.0, 1.0);
        second = vec3(0.0, 1.0, 0.0);
    }
    else if (extent.y >= extent.z)
    {
        first = vec3(1.0, 0.0, 0.0);
        second = vec3(0.0, 0.0, 1.0);
    }
    else
    {
        first = vec3(1.0, 0.0, 0.0);
        second = vec3(0.0, 1.0, 0.0);
    }
    highp float step = 2.0 * _Texel * _Scale;
    highp float deviation = max(0.5 * _Radius, 0.5);
    int taps = int(clamp(_Radius, 0.0, 8.0));
    mediump vec4 sum = vec4(0.0);
    highp float total = 0.0;
    for (int i = -8; i <= 8; ++i)
    {
        if (i < -taps || i > taps)
            continue;
        for (int j = -8; j <= 8; ++j)
        {
            if (j < -taps || j > taps)
                continue;
            highp float weight = exp(-float(i * i + j * j) / (2.0 * deviation * deviation));
            sum += weight * textureLod(_MainTex, direction + (float(i) * first + float(j) * second) * step, _Level);
            total += weight;
        }
    }
    SV_Target0 = sum / total;
}
#endif
)";
    return kSource;
}

const std::string& GetStencilWriteShaderSource()
{
    // Only the volume's depth and stencil matter; its colour is masked by the pass.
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
    SV_Target0 = vec4(0.0);
}
#endif
)";
    return kSource;
}

const std::string& GetHaloShaderSource()
{
    // Each halo is a fan around its centre, in view space (the device's view matrix is the
    // identity while halos draw); its texture coordinates run from (0.5, 0.5) at the
    // centre to the rim. The glow falls off with the square of the distance from the
    // centre, reaching nothing at the rim's edge midpoints, and is added to the frame.
    static const std::string kSource = WithColouredQuadVertexStage(R"(#ifdef FRAGMENT
in lowp vec4 vs_COLOR0;
in highp vec2 vs_TEXCOORD0;
layout(location = 0) out mediump vec4 SV_Target0;
void main()
{
    mediump float fade = clamp(1.0 - 2.0 * length(vs_TEXCOORD0 - vec2(0.5)), 0.0, 1.0);
    SV_Target0 = vec4(vs_COLOR0.rgb * (vs_COLOR0.a * fade * fade), 0.0);
}
#endif
)");
    return kSource;
}

const std::string& GetLensFlareShaderSource()
{
    // The flare's element quads: "_FlareTexture" (the flare's image, its elements' cells
    // chosen by the texture coordinates) times the element's colour, added to the frame.
    static const std::string kSource = WithColouredQuadVertexStage(R"(#ifdef FRAGMENT
uniform lowp sampler2D _FlareTexture;
in lowp vec4 vs_COLOR0;
in highp vec2 vs_TEXCOORD0;
layout(location = 0) out lowp vec4 SV_Target0;
void main()
{
    SV_Target0 = vec4(texture(_FlareTexture, vs_TEXCOORD0).rgb * vs_COLOR0.rgb, 0.0);
}
#endif
)");
    return kSource;
}

namespace
{
// The interface shaders' vertex stage: canvas vertices in the root canvas's space (which
// the clip rectangle is given in), through the device's matrices.
const char* const kUIVertexStage = R"(#ifdef VERTEX
uniform highp mat4 nuvro_ObjectToWorld;
uniform highp mat4 nuvro_MatrixVP;
in highp vec4 in_POSITION0;
in lowp vec4 in_COLOR0;
in highp vec2 in_TEXCOORD0;
out lowp vec4 vs_COLOR0;
out highp vec2 vs_TEXCOORD0;
out highp vec2 vs_CANVAS;
void main()
{
    vs_COLOR0 = in_COLOR0;
    vs_TEXCOORD0 = in_TEXCOORD0;
    vs_CANVAS = in_POSITION0.xy;
    gl_Position = nuvro_MatrixVP * (nuvro_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0));
}
#endif
)";

// The texture (its alpha from "_AlphaTex" for the ETC1 form), plus "_TextureSampleAdd"
// (white with no alpha for one-channel textures, so a glyph atlas gives the vertex colour
// at the glyph's coverage), times the vertex colour; with the clip keyword and
// "_UseClipRect" set, nothing outside "_ClipRect" (min x, min y, max x, max y).
const char* const kUIFragmentStage = R"(#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform lowp sampler2D _AlphaTex;
uniform highp vec4 _MainTex_TexelSize;
uniform mediump vec4 _TextureSampleAdd;
uniform highp vec4 _ClipRect;
uniform mediump float _UseClipRect;
in lowp vec4 vs_COLOR0;
in highp vec2 vs_TEXCOORD0;
in highp vec2 vs_CANVAS;
layout(location = 0) out lowp vec4 SV_Target0;
void main()
{
    mediump vec4 texel = texture(_MainTex, vs_TEXCOORD0);
#ifdef NUVRO_UI_ETC1
    texel.a = texture(_AlphaTex, vs_TEXCOORD0).r;
#endif
    mediump vec4 color = (texel + _TextureSampleAdd) * vs_COLOR0;
#ifdef NUVRO_UI_CLIP_RECT
    highp vec2 inside = step(_ClipRect.xy, vs_CANVAS) * step(vs_CANVAS, _ClipRect.zw);
    color.a *= mix(1.0, inside.x * inside.y, step(0.5, _UseClipRect));
#endif
    SV_Target0 = color;
}
#endif
)";
} // namespace

std::vector<BuiltinProgramVariant> GetUIDefaultPrograms(bool etc1)
{
    std::vector<BuiltinProgramVariant> programs;
    std::string stages = kUIVertexStage;
    stages += kUIFragmentStage;
    for (const std::vector<std::string>& keywords : std::vector<std::vector<std::string>>{{}, {"NUVRO_UI_CLIP_RECT"}})
    {
        std::vector<std::string> defined = keywords;
        if (etc1)
            defined.push_back("NUVRO_UI_ETC1");
        programs.push_back({keywords, WithKeywords(defined, stages)});
    }
    return programs;
}

namespace
{
// Planes are point-sampled 8-bit textures: luma in "_MainTex", Cb in "_SecondTex" and Cr
// in "_ThirdTex" (one-channel planes, read from alpha), or Cb and Cr interleaved in
// "_SecondTex" (semi-planar, read from red and green). The conversion is the software
// one's, in integers, so that both give the same bytes: video-range BT.601 scaled by 64,
// shifted down and clamped. A split-alpha frame holds its alpha picture to the right of the
// colour picture, each half the width of the luma plane; chroma covers both halves.
const char* const kVideoConversionFragmentPart = R"(#ifdef FRAGMENT
precision highp float;
precision highp int;
uniform highp sampler2D _MainTex;
uniform highp sampler2D _SecondTex;
uniform highp sampler2D _ThirdTex;
in highp vec2 vs_TEXCOORD0;
layout(location = 0) out highp vec4 SV_Target0;
int Byte(float value)
{
    return int(value * 255.0 + 0.5);
}
vec3 YCbCrToRGB(int y, int cb, int cr)
{
    ivec3 scaled = ivec3(74 * y + 102 * cr - 14240, 74 * y - 52 * cr - 25 * cb + 8672, 74 * y + 127 * cb - 17440);
    return vec3(min(max(scaled, 0) >> 6, 255)) / 255.0;
}
vec3 PlanarRGB(vec2 uv)
{
    return YCbCrToRGB(Byte(texture(_MainTex, uv).a), Byte(texture(_SecondTex, uv).a), Byte(texture(_ThirdTex, uv).a));
}
vec3 SemiPlanarRGB(vec2 uv)
{
    vec2 chroma = texture(_SecondTex, uv).rg;
    return YCbCrToRGB(Byte(texture(_MainTex, uv).r), Byte(chroma.r), Byte(chroma.g));
}
vec2 ColourHalf(vec2 uv)
{
    return vec2(uv.x * 0.5, uv.y);
}
vec2 AlphaHalf(vec2 uv)
{
    return vec2(uv.x * 0.5 + 0.5, uv.y);
}
vec2 Flipped(vec2 uv)
{
    return vec2(uv.x, 1.0 - uv.y);
}
)";

// Each conversion: its pass name and its main function.
struct VideoConversion
{
    const char* name;
    const char* main;
};
const VideoConversion kVideoConversions[] = {
    {"YCbCr_TO_RGB1", R"(void main()
{
    SV_Target0 = vec4(PlanarRGB(vs_TEXCOORD0), 1.0);
}
)"},
    // The alpha picture's luma as it is stored.
    {"YCbCrA_TO_RGBAFull", R"(void main()
{
    vec2 uv = vs_TEXCOORD0;
    SV_Target0 = vec4(PlanarRGB(ColourHalf(uv)), texture(_MainTex, AlphaHalf(uv)).a);
}
)"},
    // The alpha picture's luma taken as video range, expanded as the colour's luma is.
    {"YCbCrA_TO_RGBA", R"(void main()
{
    vec2 uv = vs_TEXCOORD0;
    SV_Target0 = vec4(PlanarRGB(ColourHalf(uv)), YCbCrToRGB(Byte(texture(_MainTex, AlphaHalf(uv)).a), 128, 128).r);
}
)"},
    // Platform frames come with their top row first.
    {"Flip_RGBA_To_RGBA", R"(void main()
{
    SV_Target0 = texture(_MainTex, Flipped(vs_TEXCOORD0));
}
)"},
    {"Flip_RGBASplit_To_RGBA", R"(void main()
{
    vec2 uv = Flipped(vs_TEXCOORD0);
    SV_Target0 = vec4(texture(_MainTex, ColourHalf(uv)).rgb, texture(_MainTex, AlphaHalf(uv)).g);
}
)"},
    {"Flip_SemiPlanarYCbCr_To_RGB1", R"(void main()
{
    SV_Target0 = vec4(SemiPlanarRGB(Flipped(vs_TEXCOORD0)), 1.0);
}
)"},
    {"Flip_SemiPlanarYCbCrA_To_RGBA", R"(void main()
{
    vec2 uv = Flipped(vs_TEXCOORD0);
    SV_Target0 = vec4(SemiPlanarRGB(ColourHalf(uv)), texture(_MainTex, AlphaHalf(uv)).r);
}
)"},
};
} // namespace

std::vector<BuiltinNamedProgram> GetVideoDecodePrograms()
{
    std::vector<BuiltinNamedProgram> programs;
    for (const VideoConversion& conversion : kVideoConversions)
    {
        std::string source = kBlitVertexStage;
        source.append(kVideoConversionFragmentPart).append(conversion.main).append("#endif\n");
        programs.push_back({conversion.name, std::move(source)});
    }
    return programs;
}

const std::string& GetVideoCompositeProgram()
{
    // The frame's quad at the caller's depth; under single-pass stereo the right eye
    // (eye index 1) reads its half of a stereo frame. The frame's alpha is scaled by the
    // player's.
    static const std::string kSource = R"(#version 300 es
#ifdef VERTEX
uniform highp mat4 nuvro_ObjectToWorld;
uniform highp mat4 nuvro_MatrixVP;
uniform highp vec4 nuvro_StereoEyeIndex;
uniform highp vec4 _RightEyeUVOffset;
in highp vec4 in_POSITION0;
in highp vec2 in_TEXCOORD0;
out highp vec2 vs_TEXCOORD0;
void main()
{
    vs_TEXCOORD0 = in_TEXCOORD0 + _RightEyeUVOffset.xy * nuvro_StereoEyeIndex.x;
    gl_Position = nuvro_MatrixVP * (nuvro_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0));
}
#endif
#ifdef FRAGMENT
uniform mediump sampler2D _MainTex;
uniform mediump float _AlphaParam;
in highp vec2 vs_TEXCOORD0;
layout(location = 0) out mediump vec4 SV_Target0;
void main()
{
    mediump vec4 colour = texture(_MainTex, vs_TEXCOORD0);
    SV_Target0 = vec4(colour.rgb, colour.a * _AlphaParam);
}
#endif
)";
    return kSource;
}

namespace
{
// The rich-text shaders' vertex stage: the vertex colour, the atlas coordinate, whether the
// glyph is drawn in synthetic bold (the second texture coordinate's y, its scale, is then
// negative) and the position in the root canvas's space, which the mask rectangle is given in.
const char* const kRichTextVertexStage = R"(#ifdef VERTEX
uniform highp mat4 nuvro_ObjectToWorld;
uniform highp mat4 nuvro_MatrixVP;
in highp vec4 in_POSITION0;
in lowp vec4 in_COLOR0;
in highp vec2 in_TEXCOORD0;
in highp vec2 in_TEXCOORD1;
out lowp vec4 vs_COLOR0;
out highp vec2 vs_TEXCOORD0;
out mediump float vs_BOLD;
out highp vec2 vs_CANVAS;
void main()
{
    vs_COLOR0 = in_COLOR0;
    vs_TEXCOORD0 = in_TEXCOORD0;
    vs_BOLD = in_TEXCOORD1.y < 0.0 ? 1.0 : 0.0;
    vs_CANVAS = in_POSITION0.xy;
    gl_Position = nuvro_MatrixVP * (nuvro_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0));
}
#endif
)";

// The mask rectangle "_ClipRect" (min x, min y, max x, max y): the hard mask keeps what lies
// inside it, the soft one fades over "_MaskSoftnessX" and "_MaskSoftnessY" inwards from its
// edges; without a mask keyword everything is kept.
const char* const kRichTextMaskPart = R"(#ifdef FRAGMENT
uniform highp vec4 _ClipRect;
uniform mediump float _MaskSoftnessX;
uniform mediump float _MaskSoftnessY;
in highp vec2 vs_CANVAS;
mediump float MaskCoverage()
{
#if defined(MASK_SOFT)
    highp vec2 softness = max(vec2(_MaskSoftnessX, _MaskSoftnessY), vec2(1.0e-4));
    highp vec2 inside = clamp((vs_CANVAS - _ClipRect.xy) / softness, 0.0, 1.0) * clamp((_ClipRect.zw - vs_CANVAS) / softness, 0.0, 1.0);
    return inside.x * inside.y;
#elif defined(MASK_HARD)
    highp vec2 inside = step(_ClipRect.xy, vs_CANVAS) * step(vs_CANVAS, _ClipRect.zw);
    return inside.x * inside.y;
#else
    return 1.0;
#endif
}
#endif
)";

// The distance-field text: the atlas holds the distance to the glyph's edge, 0.5 on it,
// rising inwards. The face's edge moves out by "_FaceDilate" and the style's weight
// ("_BoldWeight" for synthetic bold, else "_RegularWeight", a quarter of it), the outline
// of "_OutlineWidth" lies outside it, each scaled by "_ScaleRatioA" into the field's
// range; the edges are smoothed over one screen pixel and "_OutlineSoftness". The face is
// the vertex colour times "_FaceColor", the outline "_OutlineColor".
const char* const kDistanceFieldFragmentStage = R"(#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform mediump vec4 _FaceColor;
uniform mediump vec4 _OutlineColor;
uniform mediump float _FaceDilate;
uniform mediump float _OutlineWidth;
uniform mediump float _OutlineSoftness;
uniform mediump float _ScaleRatioA;
uniform mediump float _RegularWeight;
uniform mediump float _BoldWeight;
in lowp vec4 vs_COLOR0;
in highp vec2 vs_TEXCOORD0;
in mediump float vs_BOLD;
layout(location = 0) out mediump vec4 SV_Target0;
void main()
{
    mediump float distance = texture(_MainTex, vs_TEXCOORD0).a;
    mediump float weight = mix(_RegularWeight, _BoldWeight, vs_BOLD) * 0.25;
    mediump float edge = 0.5 - (_FaceDilate + weight) * _ScaleRatioA * 0.5;
    mediump float outline = max(_OutlineWidth, 0.0) * _ScaleRatioA * 0.5;
    mediump float smoothing = max(fwidth(distance), 1.0e-3) * 0.5 + max(_OutlineSoftness, 0.0) * _ScaleRatioA * 0.5;
    mediump float face = smoothstep(edge - smoothing, edge + smoothing, distance);
    mediump float covered = smoothstep(edge - outline - smoothing, edge - outline + smoothing, distance);
    mediump float faceShare = covered > 0.0 ? min(face / covered, 1.0) : 0.0;
    mediump vec4 color = mix(_OutlineColor, vs_COLOR0 * _FaceColor, faceShare);
    color.a *= covered * MaskCoverage();
    SV_Target0 = color;
}
#endif
)";

// The bitmap text: the vertex colour times "_FaceColor", its alpha times the glyph
// coverage of the one-channel atlas.
const char* const kBitmapFragmentStage = R"(#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform mediump vec4 _FaceColor;
in lowp vec4 vs_COLOR0;
in highp vec2 vs_TEXCOORD0;
layout(location = 0) out mediump vec4 SV_Target0;
void main()
{
    mediump vec4 color = vs_COLOR0 * _FaceColor;
    color.a *= texture(_MainTex, vs_TEXCOORD0).a * MaskCoverage();
    SV_Target0 = color;
}
#endif
)";

// The sprites inside a text: the sprite sheet "_MainTex" times the vertex colour and
// "_Color".
const char* const kRichSpriteFragmentStage = R"(#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform mediump vec4 _Color;
in lowp vec4 vs_COLOR0;
in highp vec2 vs_TEXCOORD0;
layout(location = 0) out mediump vec4 SV_Target0;
void main()
{
    mediump vec4 color = texture(_MainTex, vs_TEXCOORD0) * vs_COLOR0 * _Color;
    color.a *= MaskCoverage();
    SV_Target0 = color;
}
#endif
)";

std::vector<BuiltinProgramVariant> RichTextPrograms(const char* fragmentStage)
{
    std::vector<BuiltinProgramVariant> programs;
    const std::string stages = std::string(kRichTextVertexStage) + kRichTextMaskPart + fragmentStage;
    for (const std::vector<std::string>& keywords : std::vector<std::vector<std::string>>{{}, {"MASK_HARD"}, {"MASK_SOFT"}})
        programs.push_back({keywords, WithKeywords(keywords, stages)});
    return programs;
}
} // namespace

std::vector<BuiltinProgramVariant> GetRichTextDistanceFieldPrograms()
{
    return RichTextPrograms(kDistanceFieldFragmentStage);
}

std::vector<BuiltinProgramVariant> GetRichTextBitmapPrograms()
{
    return RichTextPrograms(kBitmapFragmentStage);
}

std::vector<BuiltinProgramVariant> GetRichTextSpritePrograms()
{
    return RichTextPrograms(kRichSpriteFragmentStage);
}
