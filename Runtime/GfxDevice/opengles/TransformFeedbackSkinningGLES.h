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
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/Math/Matrix4x4.h"

class ApiLayerGLES;
class GfxDeviceGLES;
class DataBufferGLES;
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

// The store of a pose's bone rows: Reserve gives room for the floats, Upload hands them to
// GL, Bind makes them visible to a skinning program (at its uniform location), AfterDraw
// follows each skinning draw.
class TFMethod
{
public:
    explicit TFMethod(TFMethodKind kind) : m_Kind(kind) {}
    virtual ~TFMethod() = default;
    TFMethod(const TFMethod&) = delete;
    TFMethod& operator=(const TFMethod&) = delete;

    virtual float* Reserve(size_t floatCount) = 0;
    virtual void Upload() = 0;
    virtual void Bind(GLint location) = 0;
    virtual void AfterDraw() = 0;
    bool Fits(int boneCapacity) const { return TFMethodFits(m_Kind, boneCapacity); }
    TFMethodKind GetKind() const { return m_Kind; }

private:
    TFMethodKind m_Kind;
};

// Bone rows as a uniform array of the program.
class UniformTFMethod final : public TFMethod
{
public:
    UniformTFMethod() : TFMethod(kTFMethodUniform) {}
    float* Reserve(size_t floatCount) override;
    void Upload() override {}
    void Bind(GLint location) override;
    void AfterDraw() override {}
    const std::vector<float>& GetRows() const { return m_Rows; }

private:
    std::vector<float> m_Rows;
};

// Bone rows in a uniform buffer at binding 0; a buffer the GPU may still read is given
// back to the pool and a fresh one mapped, one it no longer reads is mapped again.
class UniformBufferTFMethod final : public TFMethod
{
public:
    UniformBufferTFMethod() : TFMethod(kTFMethodUniformBuffer) {}
    ~UniformBufferTFMethod() override;
    float* Reserve(size_t floatCount) override;
    void Upload() override;
    void Bind(GLint location) override;
    void AfterDraw() override;
    DataBufferGLES* GetBuffer() const { return m_Buffer; }

private:
    DataBufferGLES* m_Buffer = nullptr;
    bool m_Mapped = false;
};

// Bone rows in RGBA float textures three texels wide, one row a bone; three textures take
// turns so that an upload never writes one the GPU may still read.
class TextureTFMethod final : public TFMethod
{
public:
    TextureTFMethod() : TFMethod(kTFMethodTexture) {}
    ~TextureTFMethod() override;
    float* Reserve(size_t floatCount) override;
    void Upload() override;
    void Bind(GLint location) override;
    void AfterDraw() override;
    int GetCurrentTexture() const { return m_Current; }
    GLuint GetTextureName(int index) const { return m_Textures[index]; }

private:
    std::vector<float> m_Rows;
    GLuint m_Textures[3] = {};
    int m_Heights[3] = {};
    int m_Current = 0;
    int m_BoneCount = 0;
};

class TransformFeedbackSkinPoseBuffer final : public GPUSkinPoseBuffer
{
public:
    ~TransformFeedbackSkinPoseBuffer() override;
    // Stores the first three rows of every bone matrix (column-major input).
    void Update(const Matrix4x4f* bones, int boneCount);
    int GetCapacity() const { return m_Capacity; }
    TFMethodKind GetMethodKind() const { return m_Method != nullptr ? m_Method->GetKind() : kTFMethodUniform; }
    TFMethod* GetMethod() const { return m_Method; }
    // How often a method was chosen, and how often a new capacity was checked against it.
    int GetMethodChoices() const { return m_Choices; }
    int GetCapacityChecks() const { return m_Checks; }

private:
    int m_Capacity = 0;
    TFMethod* m_Method = nullptr;
    int m_Choices = 0;
    int m_Checks = 0;
};

// Flags of a skinning request.
inline constexpr uint32_t kTFSkinPosition = 1;
inline constexpr uint32_t kTFSkinNormal = 2;
inline constexpr uint32_t kTFSkinTangent = 4;
// Set by Skin when the layout's bone indices (channel 5) have an integer format.
inline constexpr uint32_t kTFSkinIntegerIndices = 8;
inline bool IsIntegerVertexFormat(int format) { return format >= kVertexFormatUInt8 && format <= kVertexFormatSInt32; }

class TransformFeedbackSkinningGLES
{
public:
    explicit TransformFeedbackSkinningGLES(GfxDeviceGLES& device) : m_Device(device) {}
    ~TransformFeedbackSkinningGLES();

    // The vertex program text for a request (exposed for tests of the generated source).
    static std::string BuildVertexShader(bool es, int boneCapacity, int bonesPerVertex, uint32_t flags, TFMethodKind kind = kTFMethodUniform);
    // Queues the skinning of vertexCount vertices (stream 0 holds the rest pose: position,
    // normal, tangent; stream 1 the bone indices and weights, as the layout says) and, with
    // flush, runs every queued job; false when the request cannot be queued.
    bool Skin(const VertexStreamSource* streams, int streamCount, const VertexChannelsInfo& layout, TransformFeedbackSkinPoseBuffer& pose,
        uint32_t vertexCount, int bonesPerVertex, GfxBuffer* destination, uint32_t flags, bool flush = true);
    // Runs the queued jobs, those of one program one after the other.
    void Flush();
    size_t GetQueuedJobCount() const { return m_Jobs.size(); }
    // Drops the queued jobs of a pose buffer that goes away.
    void ForgetPose(const TransformFeedbackSkinPoseBuffer* pose);
    void ReleasePrograms();
    size_t GetProgramCount() const { return m_Programs.size(); }

private:
    struct Program
    {
        GLuint program = 0;
        GLuint vertexShader = 0;
        GLint bonesLocation = -1;  // the uniform location, or the block index of kind 1
    };
    struct Job
    {
        VertexStreamSource streams[4];
        int streamCount = 0;
        const Program* program = nullptr;
        VertexChannelsInfo layout{};
        TransformFeedbackSkinPoseBuffer* pose = nullptr;
        uint32_t vertexCount = 0;
        int bonesPerVertex = 0;
        GfxBuffer* destination = nullptr;
        uint32_t flags = 0;
    };
    const Program* FindOrBuild(TFMethodKind kind, int capacity, int bonesPerVertex, uint32_t flags);

    GfxDeviceGLES& m_Device;
    GLuint m_FragmentShader = 0;
    bool m_FragmentTried = false;
    std::map<uint64_t, Program> m_Programs;
    // Queued jobs by GL program, in the order they came among equals.
    std::multimap<GLuint, Job> m_Jobs;
};
