// Clears inside a render pass that has drawn: the pass cannot take new load actions, so a
// quad over the viewport is drawn with the device's two built-in clear programs, under
// temporary states that write only what the clear names. The colour comes from the
// vertices, depth goes to the far plane and stencil to 0; every state, program and
// constant-buffer content the quad replaces is put back afterwards.

#include <cstring>

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GpuProgramParamSet.h"
#include "Runtime/GfxDevice/ImmediateMode.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/Graphics/RenderScene/RenderingUtility.h"

namespace
{
// ClearWithShader is the path a clear takes: it asks CreateClearPrograms for the programs and
// vertex buffer, records the bound state, draws six coloured vertices and sets the recorded state
// again. The programs and buffer are built on the first clear and kept in m_ClearPrograms, so
// later clears only rewrite the vertices. A failed build is kept too and answers later calls at
// once. DestroyClearPrograms gives the buffer back to the device and empties m_ClearPrograms,
// after which the next clear would build again.
constexpr uint8_t kCompareAlways = 8;
constexpr uint8_t kStencilOpZero = 1;

// Both entry points live in this one source. The attribute numbers, the buffer index and the
// layout of VGlobals_Type must agree with what CreateClearPrograms registers. The position's w is
// never read: column 3 of ObjectToWorld is added whole, as if w were 1.
const char kClearProgramSource[] =
    "#include <metal_stdlib>\n"
    "using namespace metal;\n"
    "struct VGlobals_Type\n"
    "{\n"
    "    float4 hlslcc_mtx4x4nuvro_ObjectToWorld[4];\n"
    "    float4 hlslcc_mtx4x4nuvro_MatrixVP[4];\n"
    "};\n"
    "struct Mtl_VertexIn\n"
    "{\n"
    "    float4 POSITION0 [[ attribute(0) ]];\n"
    "    half4 COLOR0 [[ attribute(3) ]];\n"
    "};\n"
    "struct Mtl_VertexOut\n"
    "{\n"
    "    float4 mtl_Position [[ position ]];\n"
    "    half4 COLOR0 [[ user(COLOR0) ]];\n"
    "};\n"
    "vertex Mtl_VertexOut mtlClearVertexShader(Mtl_VertexIn input [[ stage_in ]], constant VGlobals_Type& VGlobals [[ buffer(0) ]])\n"
    "{\n"
    "    Mtl_VertexOut output;\n"
    "    float4 world = VGlobals.hlslcc_mtx4x4nuvro_ObjectToWorld[0] * input.POSITION0.xxxx;\n"
    "    world = VGlobals.hlslcc_mtx4x4nuvro_ObjectToWorld[1] * input.POSITION0.yyyy + world;\n"
    "    world = VGlobals.hlslcc_mtx4x4nuvro_ObjectToWorld[2] * input.POSITION0.zzzz + world;\n"
    "    world = world + VGlobals.hlslcc_mtx4x4nuvro_ObjectToWorld[3];\n"
    "    float4 clip = VGlobals.hlslcc_mtx4x4nuvro_MatrixVP[0] * world.xxxx;\n"
    "    clip = VGlobals.hlslcc_mtx4x4nuvro_MatrixVP[1] * world.yyyy + clip;\n"
    "    clip = VGlobals.hlslcc_mtx4x4nuvro_MatrixVP[2] * world.zzzz + clip;\n"
    "    output.mtl_Position = VGlobals.hlslcc_mtx4x4nuvro_MatrixVP[3] * world.wwww + clip;\n"
    "    output.COLOR0 = input.COLOR0;\n"
    "    return output;\n"
    "}\n"
    "struct Mtl_FragmentIn\n"
    "{\n"
    "    half4 COLOR0 [[ user(COLOR0) ]];\n"
    "};\n"
    "fragment half4 mtlClearFragmentShader(Mtl_FragmentIn input [[ stage_in ]])\n"
    "{\n"
    "    return input.COLOR0;\n"
    "}\n";

// The quad (0,0) (0,1) (1,1) (1,0) as two triangles, at the far plane of the clear's
// orthographic matrices.
constexpr float kQuadCorners[6][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 1}, {1, 0}, {0, 0}};
// Tied to the LoadOrthoMatrices call in ClearWithShader: the view looks down negative z, so z =
// -100 lies at distance 100, the far value passed there. Change both together.
constexpr float kQuadDepth = -100.0f;
}

struct GfxDeviceMetalBase::ClearPrograms
{
    GpuProgramMetal vertex;
    GpuProgramMetal fragment;
    GpuProgramParamSet vertexParams;
    GpuProgramParamSet fragmentParams;
    // Released through the device's DeleteBuffer, since deleting this struct does not free it.
    GfxBuffer* vertices = nullptr;
    // Becomes true only as the last step of CreateClearPrograms, so a build that stopped halfway
    // leaves it false.
    bool usable = false;
};

// Defined here because delete needs the complete ClearPrograms type, which this file defines.
void GfxDeviceMetalBase::ClearProgramsDeleter::operator()(ClearPrograms* programs) const
{
    delete programs;
}

// The buffer must go before the reset, which destroys the only pointer to it. A second call finds
// m_ClearPrograms null and does nothing, and a partial build with no buffer is handled as well.
void GfxDeviceMetalBase::DestroyClearPrograms()
{
    if (m_ClearPrograms == nullptr)
        return;
    if (m_ClearPrograms->vertices != nullptr)
        DeleteBuffer(m_ClearPrograms->vertices);
    m_ClearPrograms.reset();
}

bool GfxDeviceMetalBase::CreateClearPrograms()
{
    // A non-null pointer means a build was attempted, not that it succeeded; a failed one returns
    // false here without compiling again.
    if (m_ClearPrograms != nullptr)
        return m_ClearPrograms->usable;
    m_ClearPrograms.reset(new ClearPrograms());
    ClearPrograms& clear = *m_ClearPrograms;
    const MetalProgramContext context{m_Shell.device.get(), false};
    // Stage numbers 1 and 2 are also the slots ClearWithShader fills in its program set. The
    // length leaves out the string's terminating zero.
    if (!clear.vertex.CreateFromSource(context, 1, kClearProgramSource, sizeof(kClearProgramSource) - 1, "mtlClearVertexShader") ||
        !clear.fragment.CreateFromSource(context, 2, kClearProgramSource, sizeof(kClearProgramSource) - 1, "mtlClearFragmentShader"))
        return false;
    // Positions feed attribute(0) and colours attribute(3) of Mtl_VertexIn.
    clear.vertex.m_VertexInputs[kShaderChannelVertex] = 0;
    clear.vertex.m_VertexInputs[kShaderChannelColor] = 3;
    // Two 4x4 float matrices of 64 bytes each make 128 bytes: ObjectToWorld at offset 0 and
    // MatrixVP at 64, in the order VGlobals_Type declares them.
    const int globals = clear.vertexParams.AddConstantBuffer("VGlobals", 128, 0, 0, nullptr);
    clear.vertexParams.AddMatrixParam("nuvro_ObjectToWorld", 0, 0, 0, 4, 4, globals, -1, 1, nullptr);
    clear.vertexParams.AddMatrixParam("nuvro_MatrixVP", 64, 0, 0, 4, 4, globals, -1, 1, nullptr);
    clear.vertexParams.MakeReady();
    // Stays empty, as the fragment function reads nothing but the interpolated colour.
    clear.fragmentParams.MakeReady();
    GfxBufferDesc desc;
    desc.size = sizeof(::ImmediateVertex) * 6;
    desc.target = kGfxBufferTargetVertex;
    desc.usage = kGfxBufferUsageDynamic;
    clear.vertices = CreateBuffer(desc);
    if (clear.vertices == nullptr)
        return false;
    InitializeBuffer(clear.vertices, nullptr, 0);
    clear.usable = true;
    return true;
}

// If the programs are unusable it returns before any state changes, and nothing is drawn.
void GfxDeviceMetalBase::ClearWithShader(uint32_t clearFlags, const ColorRGBAf& color)
{
    if (!CreateClearPrograms())
        return;
    ClearPrograms& clear = *m_ClearPrograms;

    // Everything is recorded before the first Set call below, which would overwrite these members.
    const DeviceBlendState* savedBlend = m_BlendState;
    const DeviceRasterState* savedRaster = m_RasterState;
    const DeviceDepthState* savedDepth = m_DepthState;
    const DeviceStencilState* savedStencil = m_StencilState;
    const int savedStencilRef = m_StencilRef;
    const bool savedWireframe = m_Wireframe;
    const GfxShaderProgramSet savedPrograms = m_BoundPrograms;
    const MetalConstantBufferManager::SavedContents savedContents = m_ConstantBuffers.SaveContents();

    GfxBlendState blend;
    // The mask is set on every target, so a clear without the colour flag still draws the quad but
    // writes no colour. With only kGfxClearDepth, for instance, the mask is 0, depthWrite is true
    // and stencil stays off.
    for (GfxBlendTargetState& target : blend.renderTarget)
        target.writeMask = (clearFlags & kGfxClearColor) != 0 ? 15 : 0;
    GfxDepthState depth;
    depth.depthWrite = (clearFlags & kGfxClearDepth) != 0;
    // The quad lies at the far plane, so an ordinary depth test could reject it behind geometry
    // already drawn; this makes it cover every pixel.
    depth.depthFunc = kCompareAlways;
    // Compare 0 leaves stencil off when the clear does not name it.
    GfxStencilState stencil;
    stencil.stencilEnable = (clearFlags & kGfxClearStencil) != 0;
    stencil.stencilFuncFront = stencil.stencilFuncBack = stencil.stencilEnable ? kCompareAlways : 0;
    // With both the stencil and depth compares always passing, the pass operation is the only one
    // that can run, so the fail operations need no value.
    if (stencil.stencilEnable)
        stencil.stencilPassOpFront = stencil.stencilPassOpBack = kStencilOpZero;
    GfxRasterState raster;
    raster.cullMode = 0;
    SetBlendState(CreateBlendState(blend));
    SetDepthState(CreateDepthState(depth));
    SetStencilState(CreateStencilState(stencil), 0);
    SetRasterState(CreateRasterState(raster));
    SetWireframe(false);

    ::ImmediateVertex vertices[6] = {};
    for (int i = 0; i < 6; ++i)
    {
        vertices[i].position[0] = kQuadCorners[i][0];
        vertices[i].position[1] = kQuadCorners[i][1];
        vertices[i].position[2] = kQuadDepth;
        vertices[i].color[0] = color.r, vertices[i].color[1] = color.g, vertices[i].color[2] = color.b, vertices[i].color[3] = color.a;
    }
    // Six vertices fill exactly the size the buffer was created with. They are uploaded on each
    // call because the colour may differ from the last clear.
    UpdateBuffer(clear.vertices, vertices, 0);
    {
        // The inner block ends this scope's life right after the draw, before the saved programs
        // and constants are put back.
        GfxDeviceMatricesScope matrices(*this);
        LoadOrthoMatrices(*this, -1.0f, 100.0f);
        GfxShaderProgramSet programs;
        programs.programs[1] = &clear.vertex;
        programs.programs[2] = &clear.fragment;
        programs.params[1] = &clear.vertexParams;
        programs.params[2] = &clear.fragmentParams;
        SetShadersThreadable(programs, nullptr, nullptr);
        VertexStreamSource stream;
        stream.buffer = clear.vertices;
        stream.stride = sizeof(::ImmediateVertex);
        DrawBuffersRange range;
        range.topology = kPrimitiveTriangles;
        range.vertexCount = 6;
        DrawBuffers(nullptr, 0, &stream, 1, &range, 1, GetVertexDeclaration(GetImmediateVertexLayout()));
    }

    SetWireframe(savedWireframe);
    SetShadersThreadable(savedPrograms, nullptr, nullptr);
    // Undoes the matrix values the quad's draw left in the constant buffers, so it has to come
    // after that draw.
    m_ConstantBuffers.RestoreContents(savedContents);
    SetBlendState(savedBlend);
    SetRasterState(savedRaster);
    SetDepthState(savedDepth);
    SetStencilState(savedStencil, savedStencilRef);
}
