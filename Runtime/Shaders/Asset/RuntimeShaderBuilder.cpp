// Building a runtime shader from a shader's compiled description: names, default
// properties, subshaders with their normal, use and grab passes, each normal pass's state
// values and stage programs, then the fallback and the dependencies.

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Asset/RuntimeShader.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GpuPrograms/SerializedShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertyLookup.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// The numbers are matched against m_Type of a serialized property, so they have to stay equal to
// the ones stored in descriptions. FillDefaultProperties skips a type outside 0 to 4 without an
// error.
enum SerializedPropertyKind
{
    kSerializedPropColor = 0,
    kSerializedPropVector = 1,
    kSerializedPropFloat = 2,
    kSerializedPropRange = 3,
    kSerializedPropTexture = 4,
};

// This bit matters for colors only, which count as gamma values unless it is set. kPropFlagGamma
// wins over it: flags 0x10 give a linear color, 0x30 a gamma one.
constexpr uint32_t kPropFlagNotGammaColor = 0x10;
constexpr uint32_t kPropFlagGamma = 0x20;
// Use-pass shader names longer than this are cut.
constexpr size_t kMaxUsePassShaderName = 255;

// Carries the arguments of the outermost call down to the subshader and use-pass steps.
// dependencies refers to the caller's own list, so a use pass adds to the same list the fallback
// step works on later.
struct BuildContext
{
    dynamic_array<PPtr<Shader>>& dependencies;
    bool searchListOnly;
    // Handed on to the creation of each stage variant. It can be null, as when a description is
    // built without a Shader object.
    Shader* shader;
};

// Tells ids of named properties from -1, which means no property, and from ids at 0x40000000 and
// above. The cast also turns away other negative ids: -2 becomes 0xFFFFFFFE and fails the
// comparison.
bool IsUserPropertyID(int32_t name)
{
    return name != -1 && uint32_t(name) < 0x40000000u;
}

void FillDefaultProperties(const SerializedProperties& properties, ShaderPropertySheet& sheet)
{
    for (const SerializedProperty& property : properties.m_Props)
    {
        const int32_t name = GetPropertyNameID(property.m_Name.c_str());
        const bool gamma = (property.m_Flags & kPropFlagGamma) != 0;
        const Vector4f value(property.m_DefValue[0], property.m_DefValue[1], property.m_DefValue[2], property.m_DefValue[3]);
        switch (property.m_Type)
        {
            case kSerializedPropColor:
            {
                const bool linearColor = (property.m_Flags & kPropFlagNotGammaColor) != 0 && !gamma;
                sheet.SetVector(name, value, linearColor ? 0 : kShaderPropertyGammaColor);
                break;
            }
            case kSerializedPropVector:
                sheet.SetVector(name, value, gamma ? kShaderPropertyGammaColor : 0);
                break;
            case kSerializedPropFloat:
            case kSerializedPropRange:
                // A range is stored like a plain float: the first component is its default and the
                // other three are not read.
                sheet.SetFloat(name, property.m_DefValue[0], gamma ? kShaderPropertyGammaColor : 0);
                break;
            case kSerializedPropTexture:
            {
                const TexturePropertyValue initial = InitTexturePropertyDefault(property.m_DefTexture);
                // A texture name that is already in the sheet keeps its first default, so a
                // repeated declaration does not add a second entry.
                if (sheet.FindPropertyIndex(name, kShaderPropTexture) < 0)
                    sheet.AddTextureProperty(name, &initial);
                break;
            }
            default:
                break;
        }
    }
}

// A converted value keeps the name of the property it is bound to, so a blend setting can still
// follow a property after the conversion.
void ConvertBlendTarget(const SerializedShaderRTBlendState& source, RuntimeBlendTargetValues& target)
{
    target.srcBlend = ConvertStateValue(source.srcBlend);
    target.destBlend = ConvertStateValue(source.destBlend);
    target.srcBlendAlpha = ConvertStateValue(source.srcBlendAlpha);
    target.destBlendAlpha = ConvertStateValue(source.destBlendAlpha);
    target.blendOp = ConvertStateValue(source.blendOp);
    target.blendOpAlpha = ConvertStateValue(source.blendOpAlpha);
    target.colMask = ConvertStateValue(source.colMask);
}

void ConvertStencil(const SerializedStencilOp& source, RuntimeStencilValues& target)
{
    target.pass = ConvertStateValue(source.pass);
    target.fail = ConvertStateValue(source.fail);
    target.zFail = ConvertStateValue(source.zFail);
    target.comp = ConvertStateValue(source.comp);
}

// Looks in the serialized tags because the runtime pass has not received its tags yet when its
// state is converted. A pass without a light mode is no shadow caster.
bool IsShadowCasterState(const SerializedShaderState& state)
{
    const auto found = state.m_Tags.m_Tags.find(ShaderTagID{kShaderTagLightMode});
    return found != state.m_Tags.m_Tags.end() && found->second.id == kShaderTagShadowCaster;
}

void ConvertSerializedShaderState(const SerializedShaderState& source, RuntimePass& pass)
{
    RuntimePassState& state = pass.m_State;
    state.zClip = ConvertStateValue(source.zClip);
    state.zTest = ConvertStateValue(source.zTest);
    state.zWrite = ConvertStateValue(source.zWrite);
    state.culling = ConvertStateValue(source.culling);
    state.offsetFactor = ConvertStateValue(source.offsetFactor);
    state.offsetUnits = ConvertStateValue(source.offsetUnits);
    state.alphaToMask = ConvertStateValue(source.alphaToMask);
    state.separateBlend = source.rtSeparateBlend;
    // Without separate blending only target 0 is described. Values in the other source entries are
    // ignored and their runtime entries keep their defaults.
    const int targets = source.rtSeparateBlend ? kMaxRenderTargetBlendStates : 1;
    for (int i = 0; i < targets; ++i)
        ConvertBlendTarget(source.rtBlend[i], state.rtBlend[i]);
    ConvertStencil(source.stencilOp, state.stencilOp);
    ConvertStencil(source.stencilOpFront, state.stencilOpFront);
    ConvertStencil(source.stencilOpBack, state.stencilOpBack);
    state.stencilReadMask = ConvertStateValue(source.stencilReadMask);
    state.stencilWriteMask = ConvertStateValue(source.stencilWriteMask);
    state.stencilRef = ConvertStateValue(source.stencilRef);
    state.gpuProgramID = source.gpuProgramID;

    // Shadow casters with the plain bias of 1, 1 draw without one.
    if (state.offsetFactor.IsFixed(1.0f) && state.offsetUnits.IsFixed(1.0f) && IsShadowCasterState(source))
    {
        // An empty state value reads 0 and names no property. Both values must be fixed at 1 to
        // get here: with the units bound to a property, a factor of 1 keeps its 1.
        state.offsetFactor = RuntimeStateValue{};
        state.offsetUnits = RuntimeStateValue{};
    }
    // Of the state values only the stencil reference is entered in the pass's property
    // dependencies here; a bound culling mode, for example, is not.
    if (IsUserPropertyID(state.stencilRef.name))
        pass.AddPropertyDependency(state.stencilRef.name);
}

// Returns a program whose first reference belongs to the caller. A variant that cannot be created
// is left out, so the program may end up with fewer variants than the description, or with none.
RuntimeProgram* CreateStageProgram(const SerializedProgram& serialized, int stage, int gpuProgramID, RuntimePass& pass, Shader* shader)
{
    RuntimeProgram* program = new RuntimeProgram(int(serialized.m_SubPrograms.size()), stage);
    program->SetSerializedIndex(gpuProgramID);
    GpuProgramParamSet::PropertyIdList used(kMemTempAlloc);
    for (const SerializedSubProgram& subProgram : serialized.m_SubPrograms)
    {
        if (RuntimeSubProgram* loaded = CreateSubProgramFromSerialized(subProgram, used, shader))
        {
            // The variant keeps a pointer into the pass, so the pass's dependency list must stay
            // at the same address for as long as the variant uses it.
            loaded->ownerList = &pass.m_PropertyDependencies;
            program->AddSubProgram(loaded);
        }
    }
    // The ids of the stage's variants were gathered in one list, so they are entered after the
    // loop. Ids that name no user property are filtered out here.
    for (int name : used)
    {
        if (IsUserPropertyID(name))
            pass.AddPropertyDependency(name);
    }
    return program;
}

bool CanRenderDeferred()
{
    // The deferred path writes four render targets at once.
    return GetGraphicsCaps().maxMRTs >= 4;
}

// Returns null for a pass this device cannot use, which the caller leaves out without giving up
// the subshader.
RuntimePass* CreateNormalPass(const SerializedPass& source, Shader* shader)
{
    const ShaderTagID deferred = ShaderTag::GetPassTypeTag(10);
    const auto mode = source.m_State.m_Tags.m_Tags.find(ShaderTagID{kShaderTagLightMode});
    const bool hasLightMode = mode != source.m_State.m_Tags.m_Tags.end();
    // Tested before anything is allocated, so leaving the pass out needs no cleanup. With maxMRTs
    // at 1 a deferred pass is dropped, with 4 it is built.
    if (!CanRenderDeferred() && hasLightMode && mode->second == deferred)
        return nullptr;

    RuntimePass* pass = new RuntimePass(kRuntimePassNormal);
    ConvertSerializedShaderState(source.m_State, *pass);
    // The tags are copied before the light mode is filled in, since a later copy would wipe it. A
    // pass with lighting on but no light mode is then treated as a Vertex pass.
    pass->m_Tags = source.m_State.m_Tags;
    if (source.m_State.lighting && !hasLightMode)
        pass->m_Tags.m_Tags[ShaderTagID{kShaderTagLightMode}] = ShaderTagID{kShaderTagVertex};
    pass->m_HasInstancingVariant = source.m_HasInstancingVariant;
    pass->m_HasProceduralInstancingVariant = source.m_HasProceduralInstancingVariant;
    pass->m_Name = source.m_State.m_Name;

    // Slot 0 is skipped. The mask has one bit for each stage, so 0x6 selects stages 1 and 2.
    for (int stage = 1; stage < kShaderStageSlotCount; ++stage)
    {
        if ((source.m_ProgramMask & (1u << stage)) == 0)
            continue;
        RuntimeProgram* program = CreateStageProgram(source.m_Programs[stage], stage, source.m_State.gpuProgramID, *pass, shader);
        pass->m_State.SetProgram(stage, program);
        // The pass state holds the program from here on, so the reference that came with its
        // creation is given up.
        program->Release();
    }
    // Called once the tags and programs are set, because a type or flag computed earlier could not
    // reflect them.
    pass->ComputeTypeAndFlags();
    return pass;
}

RuntimePass* CreateGrabPass(const SerializedPass& source)
{
    RuntimePass* pass = new RuntimePass(kRuntimePassGrab);
    pass->m_Name = source.m_Name;
    pass->m_Tags = source.m_Tags;
    // An unnamed grab leaves m_GrabTextureName as the constructor set it.
    if (!source.m_TextureName.empty())
        pass->m_GrabTextureName = GetPropertyNameID(source.m_TextureName.c_str());
    pass->ComputeTypeAndFlags();
    return pass;
}

// Copies the passes a use pass names; false when the name or the lookup gives none.
bool AddUsePasses(const SerializedPass& source, RuntimeSubShader& subShader, BuildContext& context)
{
    const core::string& useName = source.m_UseName;
    // The last slash parts shader and pass, as shader names contain slashes themselves:
    // Base/Lit/forward gives Base/Lit and forward. A single leading slash would leave the shader
    // name empty, so it fails too.
    const size_t slash = useName.rfind('/');
    if (slash == core::string::npos || slash == 0)
        return false;
    const core::string shaderName(useName.c_str(), std::min(slash, kMaxUsePassShaderName));
    Shader* shader = FindShaderForUsePass(shaderName.c_str(), context.dependencies, context.searchListOnly);
    if (shader == nullptr)
        return false;
    // The named shader may not have been built yet, and the passes to copy exist only in its
    // runtime form.
    shader->EnsureRuntimeShader();
    const RuntimeShader* runtime = shader->GetRuntimeShader();
    if (runtime == nullptr)
        return false;
    return subShader.CopyPassesNamed(*runtime, useName.c_str() + slash + 1) > 0;
}

// Returns null as soon as one use pass finds nothing; the passes gathered so far go with the
// subshader and the later ones are not looked at.
RuntimeSubShader* CreateSubShader(const SerializedSubShader& source, BuildContext& context)
{
    RuntimeSubShader* subShader = new RuntimeSubShader();
    for (const SerializedPass& serializedPass : source.m_Passes)
    {
        switch (serializedPass.m_Type)
        {
            case kSerializedPassGrab:
                subShader->AddPass(CreateGrabPass(serializedPass));
                break;
            case kSerializedPassUse:
                if (!AddUsePasses(serializedPass, *subShader, context))
                {
                    delete subShader;
                    return nullptr;
                }
                break;
            default:
                if (RuntimePass* pass = CreateNormalPass(serializedPass, context.shader))
                    subShader->AddPass(pass);
                break;
        }
    }
    subShader->m_Tags = source.m_Tags;
    subShader->m_LOD = source.m_LOD;
    // The table refers to passes by their index, so it is built after the last one has been added.
    subShader->BuildLightModePassTable();
    return subShader;
}
} // namespace

RuntimeShader* CreateRuntimeShader(const SerializedShader& description, dynamic_array<PPtr<Shader>>& dependencies, bool searchListOnly, Shader* shader)
{
    // A normal build collects its dependencies from an empty list. With searchListOnly the
    // caller's entries stay, since the lookups below are given them.
    if (!searchListOnly)
        dependencies.clear();
    BuildContext context{dependencies, searchListOnly, shader};

    RuntimeShader* runtime = new RuntimeShader();
    runtime->m_Name = description.m_Name;
    runtime->m_CustomEditorName = description.m_CustomEditorName;
    // A shader that names itself as its fallback gets none, so ApplyFallback does not look it up
    // for itself.
    if (description.m_FallbackName != description.m_Name)
        runtime->m_FallbackName = description.m_FallbackName;
    runtime->m_Dependencies.reserve(description.m_Dependencies.size());
    for (const SerializedShaderDependency& dependency : description.m_Dependencies)
        runtime->m_Dependencies.emplace_back(dependency.from, dependency.to);
    FillDefaultProperties(description.m_PropInfo, runtime->GetDefaultProperties());

    for (const SerializedSubShader& serialized : description.m_SubShaders)
    {
        if (RuntimeSubShader* subShader = CreateSubShader(serialized, context))
            runtime->m_SubShaders.push_back(subShader);
    }
    // Subshaders of the fallback go behind the shader's own. This comes before the state records
    // so that those are created for the final list.
    runtime->ApplyFallback(dependencies, searchListOnly);
    runtime->ResolveDependencies(dependencies, searchListOnly);
    // Every pass starts with the render state of key 0, resolved with the global values.
    const ShaderPassContext* global = GetGlobalShaderPassContext();
    const ShaderPropertySheet* globalSheet = global != nullptr ? &global->properties : nullptr;
    runtime->CreateStateRecords(0, globalSheet, globalSheet);
    return runtime;
}

// The caller owns the result. The subshaders are counted after the fallback was applied, so a
// shader without a usable one of its own still succeeds if its fallback brings one.
RuntimeShader* CreateRuntimeShaderChecked(const SerializedShader& description, dynamic_array<PPtr<Shader>>& dependencies, bool searchListOnly, Shader* shader)
{
    RuntimeShader* runtime = CreateRuntimeShader(description, dependencies, searchListOnly, shader);
    if (runtime->GetSubShaderCount() != 0)
        return runtime;
    if (!description.m_DisableNoSubshadersMessage)
    {
        // Both prints make up one console line, as only the second ends it.
        PrintConsole("ERROR: Shader ");
        PrintConsole("%s\n", "Shader is not supported on this GPU (none of subshaders/fallbacks are suitable)");
    }
    delete runtime;
    return nullptr;
}
