#pragma once
// GPU skinning with transform feedback: bone matrices live in a pose buffer (three rows
// of each matrix, twelve floats a bone), a generated vertex program blends up to four
// bones per vertex and writes the skinned vertices into a destination buffer with
// rasterisation off.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <GLES3/gl32.h>

#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Math/Matrix4x4.h"

class ApiLayerGLES;
class GfxDeviceGLES;
class GfxBuffer;
struct VertexStreamSource;

// Where the bone rows are kept: a uniform array, a uniform buffer or a texture.
enum TFMethodKind : int
{
    kTFMethodUniform = 0,
    kTFMethodUniformBuffer = 1,
    kTFMethodTexture = 2,
};

// The method that holds a bone capacity on this device.
TFMethodKind ChooseTFMethodKind(int boneCapacity);
bool TFMethodFits(TFMethodKind kind, int boneCapacity);
// Bones a pose is stored for: the count rounded up to a multiple of 8.
inline int TFBoneCapacity(int boneCount) { return ((boneCount + 7) / 8) * 8; }

class TransformFeedbackSkinPoseBuffer final : public GPUSkinPoseBuffer
{
public:
    // Stores the first three rows of every bone matrix (column-major input).
    void Update(const Matrix4x4f* bones, int boneCount);
    int GetCapacity() const { return m_Capacity; }
    TFMethodKind GetMethodKind() const { return m_Kind; }
    // How often a method was chosen, and how often a new capacity was checked against it.
    int GetMethodChoices() const { return m_Choices; }
    int GetCapacityChecks() const { return m_Checks; }
    const std::vector<float>& GetRows() const { return m_Rows; }

private:
    int m_Capacity = 0;
    TFMethodKind m_Kind = kTFMethodUniform;
    bool m_HasMethod = false;
    int m_Choices = 0;
    int m_Checks = 0;
    std::vector<float> m_Rows;
};

// Flags of a skinning request.
inline constexpr uint32_t kTFSkinPosition = 1;
inline constexpr uint32_t kTFSkinNormal = 2;
inline constexpr uint32_t kTFSkinTangent = 4;

class TransformFeedbackSkinningGLES
{
public:
    explicit TransformFeedbackSkinningGLES(GfxDeviceGLES& device) : m_Device(device) {}
    ~TransformFeedbackSkinningGLES();

    // The vertex program text for a request (exposed for tests of the generated source).
    static std::string BuildVertexShader(bool es, int boneCapacity, int bonesPerVertex, uint32_t flags);
    // Skins vertexCount vertices: stream 0 holds the rest pose (position, normal,
    // tangent) and stream 1 the bone indices and weights, as the layout says.
    bool Skin(const VertexStreamSource* streams, int streamCount, const VertexChannelsInfo& layout, TransformFeedbackSkinPoseBuffer& pose,
        uint32_t vertexCount, int bonesPerVertex, GfxBuffer* destination, uint32_t flags);
    void ReleasePrograms();
    size_t GetProgramCount() const { return m_Programs.size(); }

private:
    struct Program
    {
        GLuint program = 0;
        GLuint vertexShader = 0;
        GLint bonesLocation = -1;
    };
    const Program* FindOrBuild(int capacity, int bonesPerVertex, uint32_t flags);

    GfxDeviceGLES& m_Device;
    GLuint m_FragmentShader = 0;
    bool m_FragmentTried = false;
    std::map<uint64_t, Program> m_Programs;
};
