/*
 * Draws a camera's sky as a huge mesh centred on the camera, with a projection that has no far
 * limit. RenderSkybox sets the matrices and the sun constants, then picks the mesh: a material
 * with six unlit passes paints one cube face per pass, and other materials go onto a sphere. Both
 * vertex buffers are built at first use, shared by later draws and kept until
 * ReleaseSkyboxBuffers. The sun comes from an installed function or else from the light manager.
 * The Skybox component itself only stores and serializes a reference to a material.
 */
#include "Runtime/Camera/Skybox.h"

#include <cmath>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightSetup.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/Graphics/RenderScene/RenderingUtility.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Shaders/CameraMaterialQueries.h"
#include "Runtime/Shaders/ShaderPassContext.h"

TypeRecord Skybox::s_Type;

namespace
{
constexpr int kKeywordLightProbeSH = 16;
// The light modes DrawSkyboxSphere draws; passes of other modes are skipped.
constexpr int kLightModeAlways = 0;
constexpr int kLightModeVertex = 1;
constexpr int kLightModeForwardBase = 4;

// Null until first requested and again after ReleaseSkyboxBuffers. The count belongs to the sphere
// buffer and is set and cleared with it.
GfxBuffer* s_CubeBuffer = nullptr;
GfxBuffer* s_SphereBuffer = nullptr;
uint32_t s_SphereVertexCount = 0;
// While null, SetSkyboxSunParameters asks the light manager instead.
SkyboxSunFunction s_SunFunction = nullptr;

// 12 bytes of position, 4 of colour and 8 of texture coordinates make 24. SkyboxChannels states
// these offsets as numbers, so a change here must be made there too.
struct CubeVertex
{
    float position[3];
    uint8_t color[4];
    float uv[2];
};
static_assert(sizeof(CubeVertex) == kSkyboxCubeStride);

// Same start as CubeVertex, but with three texture coordinates, which makes 28 bytes.
struct SphereVertex
{
    float position[3];
    uint8_t color[4];
    float uv[3];
};
static_assert(sizeof(SphereVertex) == kSkyboxSphereStride);

// Corners c0..c3 of each face; the face is (c0, c1, c2) and (c0, c2, c3).
const float kCubeFaces[6][4][3] = {
    {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}},
    {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
    {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}},
    {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},
    {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},
    {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
};
// Indexed by corner. On the four side faces c0 and c1 lie at y = 1, so v = 1 is the upper edge.
const float kCubeUVs[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};

// One layout serves both meshes: position at 0, colour at 12 and texture coordinates at 16. Only
// the number of coordinates differs, 2 for the cube and 3 for the sphere.
VertexChannelsInfo SkyboxChannels(int uvDimension)
{
    VertexChannelsInfo info = {};
    info.channels[kShaderChannelVertex] = {0, 0, kVertexFormatFloat, 3};
    info.channels[kShaderChannelColor] = {0, 12, kVertexFormatUNorm8, 4};
    info.channels[kShaderChannelTexCoord0] = {0, 16, kVertexFormatFloat, uint8_t(uvDimension)};
    return info;
}

// Normalizing puts the midpoint back on the unit sphere: between (1, 0, 0) and (0, 1, 0) it gives
// about (0.707, 0.707, 0), not (0.5, 0.5, 0). The two points must not be opposite, as their sum
// would have no direction.
Vector3f Midpoint(const Vector3f& a, const Vector3f& b) { return Normalize((a + b) * 0.5f); }

// Draws plain triangles without indices; first and count are in vertices, so count has to be a
// multiple of 3. The stride and uvDimension must describe the same vertex type.
void DrawSkyboxVertices(GfxBuffer* buffer, uint32_t stride, int uvDimension, uint32_t first, uint32_t count)
{
    GfxDevice& device = GetGfxDevice();
    VertexStreamSource stream;
    stream.buffer = buffer;
    stream.stride = stride;
    DrawBuffersRange range;
    range.topology = kPrimitiveTriangles;
    range.firstVertex = first;
    range.vertexCount = count;
    device.DrawBuffers(nullptr, 0, &stream, 1, &range, 1, device.GetVertexDeclaration(SkyboxChannels(uvDimension)));
}

int BuiltinVector(const char* name)
{
    // Starts at -1, the value SetVector ignores, so a name that yields no index is skipped instead
    // of written to slot 0.
    int index = -1;
    FindBuiltinVectorParam(name, &index);
    return index;
}

// Writes straight into the parameter storage without marking it changed; the caller has to set
// params.changed afterwards.
void SetVector(BuiltinShaderParams& params, int index, float x, float y, float z, float w)
{
    if (index < 0)
        return;
    float* v = params.vectors[index];
    v[0] = x, v[1] = y, v[2] = z, v[3] = w;
}
} // namespace

// The single field list behind writing, reading, the type tree and checked reading. A field added
// here reaches all four, which keeps the stored layout and its description in step.
template<typename Fields>
void Skybox::TransferFields(Fields& fields)
{
    fields.Version(1);
    fields.Reference("m_CustomSkybox", m_CustomSkybox, "Material");
}

void Skybox::WriteToStream(StreamWriteTransfer& transfer)
{
    // The base class's data comes first here and in ReadFromStream; the two must keep the same
    // order, since a plain stream is read in the order it was written.
    Behaviour::WriteToStream(transfer);
    StreamWriteFields fields(transfer);
    TransferFields(fields);
}

void Skybox::ReadFromStream(StreamReadTransfer& transfer)
{
    Behaviour::ReadFromStream(transfer);
    StreamReadFields fields(transfer);
    TransferFields(fields);
}

void Skybox::BuildTypeTree(TypeTreeTransfer& transfer)
{
    Behaviour::BuildTypeTree(transfer);
    TypeTreeFields fields(transfer);
    TransferFields(fields);
}

void Skybox::ReadWithTypeTree(CheckedReadTransfer& transfer)
{
    Behaviour::ReadWithTypeTree(transfer);
    CheckedReadFields fields(transfer);
    TransferFields(fields);
}

void Skybox::RemapReferences(RemapTransfer& transfer)
{
    Behaviour::RemapReferences(transfer);
    RemapFields fields(transfer);
    // Remapping does not go through TransferFields, so a new reference field has to be added here
    // as well.
    fields.Reference("m_CustomSkybox", m_CustomSkybox, "Material");
}

// Null when the queries are not installed or the reference resolves to no object; otherwise the
// answer is AsMaterial's. RenderSkybox accepts a null material and draws nothing.
Material* Skybox::GetMaterial() const
{
    CameraMaterialQueries* queries = GetCameraMaterialQueries();
    Object* object = m_CustomSkybox.Get();
    return queries != nullptr && object != nullptr ? queries->AsMaterial(object) : nullptr;
}

void RegisterSkyboxClass()
{
    RegisterObjectClass({&Skybox::s_Type, Behaviour::GetTypeStatic(), "Skybox", "", "Core", 45, sizeof(Skybox), &ProduceObjectOfType<Skybox>});
}

// Passing null goes back to the light manager's sun.
void SetSkyboxSunFunction(SkyboxSunFunction function) { s_SunFunction = function; }

// Rewrites the depth terms as if the far plane were at infinity. For a perspective matrix, a point
// at distance d gets the depth (1 - epsilon) - skyNear * (2 - epsilon) / d: -1 at d = skyNear, and
// just under 1 - epsilon far away. The sky therefore stays a little inside the far limit at
// whatever size it is drawn. The x and y scale are left alone.
void MakeSkyboxProjectionInfinite(Matrix4x4f& projection, float skyNear, float epsilon)
{
    projection.Get(2, 2) = epsilon - 1.0f;
    projection.Get(2, 3) = skyNear * (epsilon - 2.0f);
    projection.Get(3, 2) = -1.0f;
}

void RenderSkybox(Material* material, Camera& camera)
{
    if (material == nullptr)
        return;
    CameraMaterialQueries* queries = GetCameraMaterialQueries();
    GfxDevice& device = GetGfxDevice();
    // Both scopes last until the function returns, so they cover the matrix changes below on the
    // early return as well.
    GfxDeviceMatricesScope matrices(device);
    GfxDeviceStereoMatricesScope stereoMatrices(device);

    // The mono path; a VR device that refuses an infinite sky is never registered here.
    const float farPlane = camera.GetFar();
    // Centred on the camera, so moving the camera never brings it closer to the sky. With a far
    // plane of 100 the unit mesh reaches 1000 along each axis, which an ordinary projection would
    // clip.
    Matrix4x4f world;
    world.SetTranslate(camera.GetPosition());
    world.Scale(Vector3f(10.0f * farPlane, 10.0f * farPlane, 10.0f * farPlane));
    // A near plane of 0.3 becomes 0.003 for the sky.
    const float skyNear = 0.01f * camera.GetNear();
    const float epsilon = 1e-6f * GetGraphicsCaps().cameraFactor;
    // An orthographic camera starts from the identity. The call below then sets element (3, 2) to
    // -1, so w grows with distance and the sky is still seen in perspective.
    Matrix4x4f projection = camera.GetOrthographic() ? Matrix4x4f(Matrix4x4f::IdentityTag{}) : camera.GetSkyboxProjectionMatrix(skyNear);
    MakeSkyboxProjectionInfinite(projection, skyNear, epsilon);
    device.SetProjectionMatrix(projection);
    device.UpdateViewProjectionMatrix();
    device.SetWorldMatrix(world);

    // Must come before the draws, so that the sun constants are in place when a pass is applied.
    SetSkyboxSunParameters(camera, device);
    if (queries == nullptr)
        return;
    // Six passes alone are not enough: a material with lit passes is drawn on the sphere even when
    // it happens to have six.
    if (queries->GetPassCount(*material) == 6 && !queries->HasLitPasses(*material))
    {
        for (int face = 0; face < 6; ++face)
            DrawSkyboxFace(*material, face);
    }
    else
        DrawSkyboxSphere(*material);
}

namespace
{
// The scene's sun from the light manager: the render settings' sun, else the brightest
// active directional light; its direction from the scene towards the light.
SkyboxSun SunOfTheLightManager(uint64_t sceneMask)
{
    SkyboxSun sun;
    if (const SharedLightData* light = GetSceneSun(sceneMask))
    {
        sun.present = true;
        // A light shining straight down, (0, -1, 0), gives a sun direction of (0, 1, 0).
        sun.direction = -light->GetDirection();
        const Vector4f& color = light->shaderData.color;
        sun.color = ColorRGBAf(color.x, color.y, color.z, color.w);
    }
    return sun;
}
} // namespace

void SetSkyboxSunParameters(Camera& camera, GfxDevice& device)
{
    (void)camera;
    // All mask bits are set, so the sun is not restricted to particular scenes.
    const SkyboxSun sun = s_SunFunction != nullptr ? s_SunFunction(~0ull) : SunOfTheLightManager(~0ull);
    // Without a sun the constants are still written, with a fixed direction and black, so that a
    // sky shader does not pick up the light of an earlier draw.
    const Vector3f direction = sun.present ? sun.direction : Vector3f(0, 0, -1);
    const ColorRGBAf color = sun.present ? sun.color : ColorRGBAf(0, 0, 0, 0);
    BuiltinShaderParams& params = device.GetBuiltinParams();
    SetVector(params, BuiltinVector("_LightColor0"), color.r, color.g, color.b, color.a);
    // w = 0 marks a direction rather than a position.
    SetVector(params, BuiltinVector("_WorldSpaceLightPos0"), direction.x, direction.y, direction.z, 0.0f);
    // No vertex lights and a black ambient probe: the sky is not lit by the scene.
    static const char* const kProbeNames[] = {"nuvro_SHAr", "nuvro_SHAg", "nuvro_SHAb", "nuvro_SHBr", "nuvro_SHBg", "nuvro_SHBb", "nuvro_SHC"};
    for (const char* name : kProbeNames)
        SetVector(params, BuiltinVector(name), 0.0f, 0.0f, 0.0f, 0.0f);
    // Has to follow the loop, which has just set this vector to zero; only w becomes 1.
    SetVector(params, BuiltinVector("nuvro_SHC"), 0.0f, 0.0f, 0.0f, 1.0f);
    if (ShaderPassContext* context = GetGlobalShaderPassContext())
    {
        // SetupVertexLitLights is given no device, so it is called only when the device passed in
        // is the current one.
        if (&device == &GetGfxDevice())
            SetupVertexLitLights(0, nullptr, *context);
        context->keywords.Disable(kKeywordLightProbeSH);
    }
    // SetVector does not mark its writes, so the whole batch is marked once here.
    params.changed = true;
}

// The face number is also the pass number, and each face owns six vertices: face 2 is drawn with
// pass 2 from vertex 12. A face whose pass is not plain or cannot be applied is left out, and the
// others still draw.
void DrawSkyboxFace(Material& material, int face)
{
    CameraMaterialQueries* queries = GetCameraMaterialQueries();
    ShaderPassContext* context = GetGlobalShaderPassContext();
    if (queries == nullptr || context == nullptr || !queries->IsPlainPass(material, face))
        return;
    GfxBuffer* buffer = GetSkyboxCubeBuffer();
    // The buffer is tested first, so no pass is applied when there is nothing to draw with it.
    if (buffer == nullptr || !queries->ApplyPass(material, face, *context))
        return;
    DrawSkyboxVertices(buffer, kSkyboxCubeStride, 2, uint32_t(face) * 6, 6);
}

// Draws the whole sphere once per suitable pass, in pass order, so later passes land on top of
// earlier ones.
void DrawSkyboxSphere(Material& material)
{
    CameraMaterialQueries* queries = GetCameraMaterialQueries();
    ShaderPassContext* context = GetGlobalShaderPassContext();
    if (queries == nullptr || context == nullptr)
        return;
    uint32_t vertexCount = 0;
    GfxBuffer* buffer = GetSkyboxSphereBuffer(&vertexCount);
    if (buffer == nullptr)
        return;
    const int passCount = queries->GetPassCount(material);
    for (int pass = 0; pass < passCount; ++pass)
    {
        const int mode = queries->GetPassLightMode(material, pass);
        if (mode != kLightModeAlways && mode != kLightModeVertex && mode != kLightModeForwardBase)
            continue;
        // A pass that fails is skipped without giving up on the remaining ones.
        if (!queries->IsPlainPass(material, pass) || !queries->ApplyPass(material, pass, *context))
            continue;
        DrawSkyboxVertices(buffer, kSkyboxSphereStride, 3, 0, vertexCount);
    }
}

// Expands the 6 faces into 36 vertices at the first call. If the buffer cannot be created the
// pointer stays null, so the next call tries again.
GfxBuffer* GetSkyboxCubeBuffer()
{
    if (s_CubeBuffer != nullptr)
        return s_CubeBuffer;
    CubeVertex vertices[kSkyboxCubeVertexCount];
    // Two triangles sharing the diagonal from c0 to c2; the six vertices of a face must stay
    // together for DrawSkyboxFace to find them.
    static const int kCornerOrder[6] = {0, 1, 2, 0, 2, 3};
    for (int face = 0; face < 6; ++face)
    {
        for (int i = 0; i < 6; ++i)
        {
            const int corner = kCornerOrder[i];
            CubeVertex& v = vertices[face * 6 + i];
            v.position[0] = kCubeFaces[face][corner][0];
            v.position[1] = kCubeFaces[face][corner][1];
            v.position[2] = kCubeFaces[face][corner][2];
            v.color[0] = v.color[1] = v.color[2] = v.color[3] = 0xFF;
            v.uv[0] = kCubeUVs[corner][0];
            v.uv[1] = kCubeUVs[corner][1];
        }
    }
    GfxBufferDesc desc;
    desc.size = sizeof(vertices);
    desc.target = kGfxBufferTargetVertex;
    desc.usage = kGfxBufferUsageStatic;
    desc.stride = kSkyboxCubeStride;
    GfxDevice& device = GetGfxDevice();
    s_CubeBuffer = device.CreateBuffer(desc);
    if (s_CubeBuffer != nullptr)
        device.InitializeBuffer(s_CubeBuffer, vertices, 0);
    return s_CubeBuffer;
}

// Starts from an octahedron of 8 triangles and splits each into 4 three times: 8 * 64 = 512
// triangles, or 1536 vertices, since vertices are not shared. The horizon passes then add
// triangles only near y = 0. The winding of the octahedron is kept throughout.
void BuildSkyboxSphere(std::vector<Vector3f>& vertices, int horizonPasses)
{
    static const float kOctahedron[24][3] = {
        {0, 1, 0}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, -1},
        {0, -1, 0}, {1, 0, 0}, {0, 0, -1}, {0, -1, 0}, {0, 0, 1}, {1, 0, 0}, {0, -1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {0, 0, -1}, {-1, 0, 0},
    };
    vertices.clear();
    for (const float* v : kOctahedron)
        vertices.push_back(Normalize(Vector3f(v[0], v[1], v[2])));

    std::vector<Vector3f> next;
    for (int pass = 0; pass < 3; ++pass)
    {
        next.clear();
        for (size_t t = 0; t + 2 < vertices.size(); t += 3)
        {
            const Vector3f a = vertices[t], b = vertices[t + 1], c = vertices[t + 2];
            const Vector3f ab = Midpoint(a, b), bc = Midpoint(b, c), ca = Midpoint(c, a);
            // Three corner triangles and the middle one, (bc, ca, ab), all wound like (a, b, c).
            const Vector3f out[12] = {a, ab, ca, ab, b, bc, bc, ca, ab, c, ca, bc};
            next.insert(next.end(), out, out + 12);
        }
        vertices.swap(next);
    }

    // Refine near the horizon: triangles wholly within |y| <= t are split across their
    // flattest edge.
    for (int pass = 0; pass < horizonPasses; ++pass)
    {
        // The band halves with each pass: 0.5, then 0.25, then 0.125. A triangle with one corner
        // outside it is copied unchanged.
        const float threshold = std::pow(0.5f, float(pass + 1));
        next.clear();
        for (size_t t = 0; t + 2 < vertices.size(); t += 3)
        {
            const Vector3f a = vertices[t], b = vertices[t + 1], c = vertices[t + 2];
            if (std::fabs(a.y) > threshold || std::fabs(b.y) > threshold || std::fabs(c.y) > threshold)
            {
                next.insert(next.end(), {a, b, c});
                continue;
            }
            // The edge with the smallest height difference becomes s-e and the corner facing it o.
            // Each assignment is a rotation of (a, b, c), so (o, s, e) keeps the winding.
            const float dab = std::fabs(a.y - b.y), dbc = std::fabs(b.y - c.y), dca = std::fabs(c.y - a.y);
            Vector3f s, e, o;
            if (dab < dbc && dab < dca)
                s = a, e = b, o = c;
            else if (dbc < dab && dbc < dca)
                s = b, e = c, o = a;
            else
                s = c, e = a, o = b;
            // Only the two steeper edges are halved and s-e stays whole, so rows get thinner
            // without getting narrower. One triangle becomes three: the tip at o and two from the
            // remaining quad.
            const Vector3f m1 = Midpoint(o, s), m2 = Midpoint(o, e);
            next.insert(next.end(), {o, m1, m2});
            // Cuts the quad m1, s, e, m2 along its shorter diagonal, which avoids needlessly long
            // slivers.
            if (SqrMagnitude(m2 - s) > SqrMagnitude(m1 - e))
                next.insert(next.end(), {m1, s, e, m2, m1, e});
            else
                next.insert(next.end(), {m2, m1, s, m2, s, e});
        }
        vertices.swap(next);
    }
}

// Builds the sphere at the first call and hands out the vertex count, which the draw needs,
// through vertexCount; that pointer may be null. A failed creation leaves the buffer null, so the
// next call builds the sphere again.
GfxBuffer* GetSkyboxSphereBuffer(uint32_t* vertexCount)
{
    if (s_SphereBuffer == nullptr)
    {
        std::vector<Vector3f> positions;
        BuildSkyboxSphere(positions);
        std::vector<SphereVertex> vertices(positions.size());
        for (size_t i = 0; i < positions.size(); ++i)
        {
            SphereVertex& v = vertices[i];
            // On a unit sphere around the origin the position is also the direction from the
            // centre, so it doubles as the three-component texture coordinate.
            v.position[0] = v.uv[0] = positions[i].x;
            v.position[1] = v.uv[1] = positions[i].y;
            v.position[2] = v.uv[2] = positions[i].z;
            v.color[0] = v.color[1] = v.color[2] = v.color[3] = 0xFF;
        }
        GfxBufferDesc desc;
        desc.size = vertices.size() * sizeof(SphereVertex);
        desc.target = kGfxBufferTargetVertex;
        desc.usage = kGfxBufferUsageStatic;
        desc.stride = kSkyboxSphereStride;
        GfxDevice& device = GetGfxDevice();
        s_SphereBuffer = device.CreateBuffer(desc);
        if (s_SphereBuffer != nullptr)
            device.InitializeBuffer(s_SphereBuffer, vertices.data(), 0);
        s_SphereVertexCount = uint32_t(vertices.size());
    }
    if (vertexCount != nullptr)
        *vertexCount = s_SphereVertexCount;
    return s_SphereBuffer;
}

// Without a device there is nothing to delete the buffers with, so only the pointers are dropped.
// They are cleared either way: a second call does nothing, and the next draw builds new buffers.
void ReleaseSkyboxBuffers()
{
    if (HasGfxDevice())
    {
        if (s_CubeBuffer != nullptr)
            GetGfxDevice().DeleteBuffer(s_CubeBuffer);
        if (s_SphereBuffer != nullptr)
            GetGfxDevice().DeleteBuffer(s_SphereBuffer);
    }
    s_CubeBuffer = nullptr;
    s_SphereBuffer = nullptr;
    s_SphereVertexCount = 0;
}
