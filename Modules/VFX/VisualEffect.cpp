/*
 * Builds a visual effect from its asset and steps it each frame. InitWithAsset makes the values,
 * buffers, systems and renderer in that order and then queues the play event. Per frame,
 * PrepareUpdate refreshes object pointers, and UpdateFrame picks the time step and hands it to
 * ProcessFrame, which evaluates expressions, updates bounds, delivers queued events to spawners
 * and updates the systems. Script callbacks can replace the asset or destroy the effect in the
 * middle of this, so systems let go of during such a frame are freed only when the outermost frame
 * ends. A false result on that path means that the effect itself is gone.
 */
#include "Modules/VFX/Public/VisualEffect.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <type_traits>

#include "Modules/VFX/Public/VFXEventAttribute.h"
#include "Modules/VFX/Public/VFXRenderer.h"
#include "Modules/VFX/Public/VFXSpawnerSystem.h"
#include "Modules/VFX/VFXBakedTexture.h"
#include "Modules/VFX/VisualEffectAnimationBinding.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Transform/Transform.h"

TypeRecord VisualEffect::s_Type;

// Lives on the stack of the outermost frame and not in the effect, so it can still be read after a
// callback has destroyed the effect. The effect only points to it through m_FrameScope.
struct VisualEffect::FrameScope
{
    // Made at the first retirement: most frames retire nothing.
    std::unique_ptr<dynamic_array<VFXSystem*>> retired;
    // A frame compares this with the count it saw at its own start, so a nested frame is not
    // stopped by systems retired before it began.
    size_t retiredCount = 0;
    bool effectGone = false;

    void Retire(VFXSystem* system)
    {
        if (retired == nullptr)
            retired = std::make_unique<dynamic_array<VFXSystem*>>(kMemTempAlloc);
        retired->push_back(system);
        ++retiredCount;
    }
    // Whether work begun when retiredBefore systems were retired must stop.
    bool CutShort(size_t retiredBefore) const { return effectGone || retiredCount != retiredBefore; }
};

// The state can never be all zero, which would lock the generator at zero: seed 0 gives state[1] =
// 1, and any other seed is itself nonzero.
void SeedVFXRandom(uint32_t state[4], uint32_t seed)
{
    state[0] = seed;
    for (int i = 1; i < 4; ++i)
        state[i] = state[i - 1] * 1812433253u + 1u;
}

// A xorshift step over 128 bits: the state moves down one place and the new last word is also the
// result. From the state of seed 0, t is 0 and the first draw is 0x714ACB3F ^ 0xE29 = 0x714AC516.
uint32_t NextVFXRandom(uint32_t state[4])
{
    const uint32_t t = state[0] ^ (state[0] << 11);
    state[0] = state[1];
    state[1] = state[2];
    state[2] = state[3];
    state[3] = state[3] ^ (state[3] >> 19) ^ t ^ (t >> 8);
    return state[3];
}

namespace
{
// The same state that SeedVFXRandom makes from seed 0, so draws before initialisation match those
// after ResetVisualEffectSeedGenerator.
uint32_t s_EffectSeedState[4] = {0u, 1u, 0x6C078966u, 0x714ACB3Fu};
VFXCalendarClock s_SeedClock = nullptr;

uint64_t SystemCalendarSeconds()
{
    return uint64_t(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}
} // namespace

// The clock is read only in InitializeVisualEffectGlobals, so it must be set before that runs.
// Null brings back the system clock.
void SetVFXSeedCalendarClock(VFXCalendarClock clock)
{
    s_SeedClock = clock;
}

// The seed has a resolution of one second: two starts within the same second draw the same
// sequence of effect seeds.
void InitializeVisualEffectGlobals()
{
    const uint64_t seconds = s_SeedClock != nullptr ? s_SeedClock() : SystemCalendarSeconds();
    SeedVFXRandom(s_EffectSeedState, uint32_t(seconds));
    RegisterVisualEffectAnimationBinding();
}

// Makes the following effect seeds repeatable, whatever the clock gave at startup.
void ResetVisualEffectSeedGenerator()
{
    SeedVFXRandom(s_EffectSeedState, 0);
}

uint32_t DrawVisualEffectSeed()
{
    return NextVFXRandom(s_EffectSeedState);
}

VisualEffect::VisualEffect(MemLabelId label, int creationMode)
    : Behaviour(label, creationMode), m_GPUBuffers(label), m_CPUBufferData(label), m_SystemInstances(label)
{
}

// The running frame is told first that the effect is gone. As m_FrameScope is still set,
// DestroySystems then retires the systems instead of deleting them, because one of them may be the
// caller further up the stack.
VisualEffect::~VisualEffect()
{
    if (m_FrameScope != nullptr)
        m_FrameScope->effectGone = true;
    // An effect on no game object is never deactivated, so it leaves the manager here.
    if (VFXManager* manager = GetVFXManager())
    {
        if (m_RegisteredWithManager)
            manager->UnregisterEffect(this);
        manager->RemoveAssetHolder(this);
    }
    DestroyPendingEvents();
    DestroySystems();
    DestroyBuffers();
}

void VisualEffect::WillDestroyComponent()
{
    // A renderer that outlives the effect must not keep items of the systems it frees.
    if (VFXRenderer* renderer = GetRenderer())
        renderer->ClearRenderItems();
    Behaviour::WillDestroyComponent();
}

// The baked texture goes here because Release leaves it alone.
void VisualEffect::CleanupBeforeDestroy()
{
    Release();
    DestroyBakedTexture();
    Behaviour::CleanupBeforeDestroy();
}

bool VisualEffect::IsActiveInHierarchy() const
{
    GameObject* gameObject = GetGameObject();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

void VisualEffect::RegisterWithManager()
{
    // Set before InitWithAsset, which ends by sending the play event: SendEvent drops events while
    // this is false, and the effect would never start.
    m_RegisteredWithManager = true;
    // An asset that no longer resolves becomes no asset.
    InitWithAsset(m_Asset);
    if (VFXManager* manager = GetVFXManager())
        manager->RegisterEffect(this);
    if (VFXRenderer* renderer = GetRenderer())
        renderer->SetEnabled(true);
}

void VisualEffect::UnregisterFromManager()
{
    if (VFXManager* manager = GetVFXManager())
        manager->UnregisterEffect(this);
    if (VFXRenderer* renderer = GetRenderer())
        renderer->SetEnabled(false);
    m_RegisteredWithManager = false;
}

VFXRenderer* VisualEffect::GetRenderer() const
{
    GameObject* gameObject = GetGameObject();
    return gameObject != nullptr ? gameObject->QueryComponent<VFXRenderer>() : nullptr;
}

// Returns null when there is no game object or the component cannot be added, and logs the reason
// in the second case, so callers must check the result.
VFXRenderer* VisualEffect::FindOrAddRenderer()
{
    if (VFXRenderer* renderer = GetRenderer())
        return renderer;
    // An effect on no game object has nowhere to put a renderer.
    GameObject* gameObject = GetGameObject();
    if (gameObject == nullptr)
        return nullptr;
    core::string error(kMemString);
    Nuvro::Component* added = AddComponentByName(*gameObject, "VFXRenderer", &error);
    if (added == nullptr || !added->Is<VFXRenderer>())
    {
        DebugStringToFile(error.c_str(), __FILE__, __LINE__, kLogModeLog, GetInstanceID());
        return nullptr;
    }
    return static_cast<VFXRenderer*>(added);
}

void VisualEffect::SetupRenderer()
{
    VFXRenderer* renderer = FindOrAddRenderer();
    if (renderer == nullptr)
        return;
    renderer->SetHideFlags(2);
    // Without an asset the default settings are applied, so nothing of a former asset's settings
    // remains on the renderer.
    const VFXRendererSettings settings = m_CachedAsset != nullptr ? m_CachedAsset->GetInfos().m_RendererSettings : VFXRendererSettings();
    renderer->SetMotionVectors(uint32_t(settings.motionVectorGenerationMode));
    renderer->SetShadowCastingMode(uint32_t(settings.shadowCastingMode));
    renderer->SetReceiveShadows(settings.receiveShadows);
    // The renderer takes a centre and half sizes: a box from (-1, 0, 0) to (3, 2, 2) becomes
    // centre (1, 1, 1) and extents (2, 1, 1).
    renderer->SetLocalBounds((m_BoundsMin + m_BoundsMax) * 0.5f, (m_BoundsMax - m_BoundsMin) * 0.5f);
    renderer->SetRenderItems(m_SystemInstances);
}

// Also used with null, which tears down the old buffers and systems and leaves the effect idle.
void VisualEffect::InitWithAsset(VisualEffectAsset* asset)
{
    m_Asset = PPtr<VisualEffectAsset>(asset);
    m_CachedAsset = asset;
    if (VFXManager* manager = GetVFXManager())
    {
        if (asset != nullptr)
            manager->AddAssetHolder(this);
        else
            manager->RemoveAssetHolder(this);
    }
    // Values changed at run time live in m_ExposedProperties, so they are read back into the sheet
    // before that is cleared. SetupValues applies the sheet again, and without this step the
    // changes would be lost.
    m_PropertySheet.ReadBackOverrides(m_ExposedProperties);
    m_ExposedProperties.Clear();
    SetupValues();
    CreateBuffers();
    CreateSystems();
    SetupRenderer();
    InitSystemsAndPlay();
    // Evaluates the values and the bounds once, so that they are there before the first real
    // frame. The null lists are allowed because ProcessFrame returns before using them when it
    // does not simulate.
    if (m_CachedAsset != nullptr)
        ProcessFrame(true, false, nullptr, nullptr, 0.0f);
}

void VisualEffect::SetupValues()
{
    m_PropertySheet.SyncWithAsset(m_Asset.GetInstanceID());
    if (m_CachedAsset != nullptr)
    {
        m_ExposedProperties.Build(*m_CachedAsset);
        m_ExposedProperties.ApplyPropertySheet(m_PropertySheet);
    }
    // Curves share rows four to a row, each gradient takes a row of its own.
    const VFXExpressionContainer* expressions = m_CachedAsset != nullptr ? &m_CachedAsset->GetInfos().m_Expressions : nullptr;
    const uint32_t curves = expressions != nullptr ? uint32_t(expressions->curveBakeCount) : 0u;
    const uint32_t gradients = expressions != nullptr ? uint32_t(expressions->gradientBakeCount) : 0u;
    // Counts the rows, with curves rounded up to whole rows: 5 curves and 2 gradients need 2 + 2 =
    // 4. With no rows the texture is dropped.
    if (gradients + (curves + 3u) / 4u == 0u)
    {
        DestroyBakedTexture();
        return;
    }
    // The texture object is kept across re-initialisations while there is something to bake.
    if (m_BakedTexture == nullptr)
    {
        m_BakedTexture = NewObject<Texture2D>(kMemBaseObject);
        m_BakedTexture->ResetToDefaults();
        m_BakedTexture->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        m_BakedTexture->SetHideFlags(61);
    }
    VFXBakedTexture::Initialize(curves, gradients, *m_BakedTexture);
}

void VisualEffect::DestroyBakedTexture()
{
    if (m_BakedTexture == nullptr)
        return;
    Object::DestroyPersistentAware(m_BakedTexture);
    m_BakedTexture = nullptr;
}

// The effect owns the buffers through raw pointers until DestroyBuffers. Both lists follow the
// order of the asset's descriptions, and m_BufferArgsHead has one entry for each GPU buffer, so
// the same index serves both.
void VisualEffect::CreateBuffers()
{
    DestroyBuffers();
    if (m_CachedAsset == nullptr)
        return;
    const VisualEffectInfo& infos = m_CachedAsset->GetInfos();
    for (const VFXGPUBufferDesc& desc : infos.m_Buffers)
        m_GPUBuffers.push_back(new ComputeBuffer(desc.size, desc.stride, uint32_t(desc.type)));
    m_BufferArgsHead.assign(m_GPUBuffers.size(), 0u);
    for (const VFXCPUBufferDesc& desc : infos.m_CPUBuffers)
    {
        VFXEventAttributeData* data = new VFXEventAttributeData();
        data->InitializeFromBufferDesc(desc);
        m_CPUBufferData.push_back(data);
    }
}

// A system that cannot be created is left out, but the others keep their asset index, which
// FindSystemByIndex relies on. Script blocks are looked up in the descriptions, so one in a failed
// system also selects the scoped path; that costs a little time and changes no result.
void VisualEffect::CreateSystems()
{
    DestroySystems();
    m_SystemsRunScripts = false;
    if (m_CachedAsset == nullptr)
        return;
    const size_t count = m_CachedAsset->GetSystems().size();
    for (size_t i = 0; i < count; ++i)
        if (VFXSystem* system = VFXSystem::Create(*this, uint32_t(i)))
        {
            m_SystemInstances.push_back(system);
            m_SystemsReportBounds = m_SystemsReportBounds || system->ReportsBounds();
        }
    // Script blocks are the only code a system runs that can destroy the effect.
    for (const VFXSystemDesc& desc : m_CachedAsset->GetSystems())
        for (const VFXTaskDesc& task : desc.tasks)
            m_SystemsRunScripts = m_SystemsRunScripts || task.type == kVFXSpawnerCustomCallback;
}

void VisualEffect::InitSystemsAndPlay()
{
    for (VFXSystem* system : m_SystemInstances)
        system->Init();
    ResetSeedAndPlay();
}

// The current seed fills the whole random state, so with m_ResetSeedOnPlay off every restart
// repeats the same sequence from m_StartSeed. The play event is only queued here and reaches the
// spawners in the next simulated frame.
void VisualEffect::ResetSeedAndPlay()
{
    m_TotalTime = 0.0f;
    const uint32_t seed = m_ResetSeedOnPlay ? DrawVisualEffectSeed() : m_StartSeed;
    m_CurrentSeed = seed;
    SeedVFXRandom(m_RandomState, seed);
    SendEvent(GetVFXOnPlayEventID());
}

// Without an asset or a registration the event is dropped, not kept for later. The attribute
// belongs to the queue until ProcessEvents or DestroyPendingEvents destroys it.
void VisualEffect::SendEvent(int32_t eventNameId)
{
    if (m_CachedAsset == nullptr || !m_RegisteredWithManager)
        return;
    VFXEventAttribute* attribute = VFXEventAttribute::Create(kMemVFX);
    attribute->InitializeFromAsset(*m_CachedAsset);
    m_PendingEvents.push_back({eventNameId, attribute});
}

void VisualEffect::PrepareUpdate()
{
    if (m_CachedAsset == nullptr)
        return;
    // With both culling bits set, UpdateFrame neither simulates nor updates bounds for a culled
    // effect, so nothing would read the refreshed pointers.
    if (m_Culled && (m_CachedAsset->GetInfos().m_CullingFlags & 3) == 3)
        return;
    m_CachedAsset->InvalidateTaskProcessors();
    GetValueContainer().ResolveObjects();
}

void VisualEffect::UpdateFrame(float fixedDelta, float frameDelta, VFXCommandList& updateList, VFXCommandList& renderList)
{
    if (m_CachedAsset == nullptr)
        return;
    // Update mode 0 steps with the fixed delta; every other mode takes the frame's delta.
    float dt = m_CachedAsset->GetInfos().m_UpdateMode == 0 ? fixedDelta : frameDelta;
    dt *= m_PlayRate;
    // Written as a negated comparison so that a NaN step becomes 0 too, along with negative and
    // tiny ones. A pause gives 0 unless a single step was asked for; the frame is still processed,
    // only without time passing.
    if (!(dt > 1e-6f) || (m_Paused && !m_StepRequested))
        dt = 0.0f;
    bool updateBounds = true;
    bool simulate = true;
    if (m_Culled)
    {
        // Bit 1 stops the simulation of a culled effect and bit 2 its bounds update. Flags of 1
        // therefore keep the bounds moving, which allows the effect to come back into view.
        const int32_t flags = m_CachedAsset->GetInfos().m_CullingFlags;
        updateBounds = (flags & 2) == 0;
        simulate = (flags & 1) == 0;
    }
    // False means that a callback destroyed the effect, so no member may be touched after it.
    if (!ProcessFrame(updateBounds, simulate, &updateList, &renderList, dt))
        return;
    // Added after the frame, so the systems see the time at the start of the step. It also
    // advances while culling holds the simulation back.
    m_TotalTime += dt;
    m_StepRequested = false;
}

namespace
{
// The affine inverse of a local-to-world matrix, normalised by its mean axis scale so that
// small scales keep their precision; the zero matrix for a degenerate one.
Matrix4x4f VFXWorldToLocal(const Matrix4x4f& m)
{
    Matrix4x4f result;
    Vector3f axes[3] = {m.GetAxis(0), m.GetAxis(1), m.GetAxis(2)};
    // The mean squared axis length. With a uniform scale of 0.001 it is 1e-6 and s is 1000, so the
    // scaled determinant is 1, where the raw one would be 1e-9 and fall below the limit further
    // down.
    const float k = (Dot(axes[0], axes[0]) + Dot(axes[1], axes[1]) + Dot(axes[2], axes[2])) / 3.0f;
    if (k < 1e-30f)
        return result.SetZero();
    const float s = 1.0f / std::sqrt(k);
    float a[3][3];
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            a[r][c] = m.Get(r, c) * s;
    const float det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                      a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    float inv[3][3];
    // Very uneven axes can still bring the determinant close to zero: scales of 1, 1 and 1e-7
    // leave about 1.8e-7. Those go through the general inversion instead of a division by a tiny
    // number.
    if (std::fabs(det) > 1e-6f)
    {
        const float d = 1.0f / det;
        // The inverse is the transposed cofactor matrix divided by the determinant, which is why
        // the indices look swapped between rows and columns.
        inv[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) * d;
        inv[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * d;
        inv[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * d;
        inv[1][0] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) * d;
        inv[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * d;
        inv[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * d;
        inv[2][0] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) * d;
        inv[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * d;
        inv[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * d;
    }
    else
    {
        Matrix4x4f scaled = Matrix4x4f::identity;
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                scaled.Get(r, c) = a[r][c];
        Matrix4x4f general;
        Matrix4x4f::InvertGeneral(scaled, general);
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                inv[r][c] = general.Get(r, c);
    }
    result = Matrix4x4f::identity;
    const Vector3f t = m.GetPosition();
    for (int r = 0; r < 3; ++r)
    {
        // The inverse of the scaled matrix times s is the inverse of the original. For scale 2 at
        // position (4, 0, 0), s is 0.5 and the diagonal becomes 0.5, and the translation -0.5 * 4
        // = -2, so the point (4, 0, 0) maps to the origin.
        for (int c = 0; c < 3; ++c)
            result.Get(r, c) = inv[r][c] * s;
        result.Get(r, 3) = -(result.Get(r, 0) * t.x + result.Get(r, 1) * t.y + result.Get(r, 2) * t.z);
    }
    return result;
}
} // namespace

// The frame keeps pointers into matrices, so the caller owns the array and must keep it alive
// until the systems have been updated.
void VisualEffect::EvaluateFrameValues(VFXFrameData& frame, Matrix4x4f (&matrices)[2])
{
    const VFXExpressionContainer& expressions = m_CachedAsset->GetInfos().m_Expressions;
    if (expressions.m_NeedsLocalToWorld)
    {
        GameObject* gameObject = GetGameObject();
        Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
        // An effect without a transform counts as standing at the origin, so the expressions still
        // get a matrix.
        matrices[0] = transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f::identity;
        frame.localToWorld = &matrices[0];
        if (expressions.m_NeedsWorldToLocal)
        {
            matrices[1] = VFXWorldToLocal(matrices[0]);
            frame.worldToLocal = &matrices[1];
        }
    }
    // The main camera is searched for only when an expression reads it.
    if (expressions.computesValues)
    {
        // Stands in for the camera data when no expression reads it, as Evaluate takes a reference
        // and needs something to refer to.
        static const VFXMainCameraData kNoCamera;
        expressions.Evaluate(GetValueContainer(), frame, expressions.readsMainCamera ? GetVFXMainCameraData() : kNoCamera, IsVFXLinearColorSpace(),
                             GetBakedTexture());
    }
}

// Inlined into its two callers: once per frame for every effect, the call and a second
// prologue were a sizeable share of an effect's own cost. What most frames skip (matrices,
// evaluation, the scoped run of script-driven systems) is kept out of line, so that the
// common path stays short.
[[gnu::always_inline]] inline bool VisualEffect::ProcessFrame(bool updateBounds, bool simulate, VFXCommandList* updateList, VFXCommandList* renderList, float deltaTime)
{
    // True here means that the effect is still alive, not that anything was done.
    if (!updateBounds && !simulate)
        return true;
    VFXFrameData frame;
    frame.deltaTime = deltaTime;
    frame.totalTime = m_TotalTime;
    frame.seed = m_CurrentSeed;
    frame.randomState = m_RandomState;
    frame.culled = m_Culled;
    Matrix4x4f matrices[2]; // local-to-world and world-to-local, when the expressions need them
    // The asset must not be null here; both callers check m_CachedAsset first.
    const VFXExpressionContainer& expressions = m_CachedAsset->GetInfos().m_Expressions;
    if (expressions.m_NeedsLocalToWorld || expressions.computesValues)
        EvaluateFrameValues(frame, matrices);

    if (updateBounds && m_SystemsReportBounds)
        UpdateBounds();
    // The command lists are dereferenced only after this point, so a caller that does not simulate
    // may pass null.
    if (!simulate)
        return true;
    // Records linked in an earlier frame are gone: spawns start new chains.
    std::fill(m_BufferArgsHead.begin(), m_BufferArgsHead.end(), 0u);

    // Without script callbacks nothing in the frame can destroy the effect or let go of its
    // systems, so the systems run without a scope.
    if (m_SystemsRunScripts || m_FrameScope != nullptr)
        return UpdateSystemsInScope(frame, *updateList, *renderList);
    if (!m_PendingEvents.empty())
    {
        // ProcessEvents needs a scope to ask whether to stop. Nothing is retired into this one, so
        // the answer is always to go on and the result can be ignored.
        FrameScope unused;
        ProcessEvents(frame, unused, 0);
    }
    for (VFXSystem* system : m_SystemInstances)
        system->Update(frame, *updateList, *renderList);
    return true;
}

// Runs events and systems so that callbacks may replace the systems or destroy the effect. Returns
// whether the effect still exists.
bool VisualEffect::UpdateSystemsInScope(const VFXFrameData& frame, VFXCommandList& updateList, VFXCommandList& renderList)
{
    // A frame processed from inside another (a callback re-initialising the effect) shares
    // the outer frame's scope, which frees what was let go of when the outer frame ends.
    FrameScope ownScope;
    const bool outermost = m_FrameScope == nullptr;
    if (outermost)
        m_FrameScope = &ownScope;
    FrameScope& scope = *m_FrameScope;
    // Read before any callback can run: a higher count later means that the systems this frame is
    // walking have been let go of.
    const size_t retiredBefore = scope.retiredCount;
    if (m_PendingEvents.empty() || ProcessEvents(frame, scope, retiredBefore))
    {
        // Walked by index, because a callback can clear and refill the list during Update, which
        // would break iterators. The check after each call ends the loop before a changed list is
        // read.
        for (size_t i = 0; i < m_SystemInstances.size(); ++i)
        {
            m_SystemInstances[i]->Update(frame, updateList, renderList);
            if (scope.CutShort(retiredBefore))
                break;
        }
    }

    // Past this point a destroyed effect is not touched.
    const bool alive = !scope.effectGone;
    if (outermost)
    {
        // The pointer is a member of the effect, so it is reset only while the effect lives. The
        // retired systems are deleted through the local scope, which needs no effect, once no call
        // into them is left on the stack.
        if (alive)
            m_FrameScope = nullptr;
        if (ownScope.retired != nullptr)
            for (VFXSystem* system : *ownScope.retired)
                delete system;
    }
    return alive;
}

void VisualEffect::UpdateBounds()
{
    const float inf = std::numeric_limits<float>::infinity();
    // The box starts inside out, so the first reported box replaces it whole and later ones widen
    // it.
    VFXBounds bounds{Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf)};
    for (VFXSystem* system : m_SystemInstances)
        system->EncapsulateBounds(bounds);
    // No system reported a box: the last one stays.
    if (bounds.min == Vector3f(inf, inf, inf) || bounds.max == Vector3f(-inf, -inf, -inf))
        return;
    if (bounds.min == m_BoundsMin && bounds.max == m_BoundsMax)
        return;
    VFXRenderer* renderer = GetRenderer();
    // Returns before the bounds are stored. If they were kept without a renderer, the comparison
    // above would find them unchanged next frame and a renderer added later would not get them.
    if (renderer == nullptr)
        return;
    m_BoundsMin = bounds.min;
    m_BoundsMax = bounds.max;
    renderer->SetLocalBounds((m_BoundsMin + m_BoundsMax) * 0.5f, (m_BoundsMax - m_BoundsMin) * 0.5f);
}

// Returns false when a callback cut the work short, which tells the caller to leave the systems
// alone.
bool VisualEffect::ProcessEvents(const VFXFrameData& frame, const FrameScope& scope, size_t retiredBefore)
{
    // Events sent by callbacks while these are handled wait for the next frame.
    dynamic_array<PendingEvent> pending(kMemDynamicArray);
    // The swap also hands the attributes to the local list, so they can be destroyed below even if
    // the effect and its queue are gone.
    pending.swap(m_PendingEvents);
    const dynamic_array<VFXEventDesc>& events = m_CachedAsset->GetInfos().m_Events;
    // Once a callback has let go of the systems (with the asset, perhaps), neither the
    // descriptions nor the effect are read again.
    auto reach = [&](const dynamic_array<uint32_t>& indices, const VFXEventAttributeData& data, bool play) {
        for (size_t i = 0; i < indices.size(); ++i)
        {
            // The indices in an event description must name spawner systems, as the cast does not
            // check it. An index whose system failed to be created gives null and is skipped.
            VFXSpawnerSystem* system = static_cast<VFXSpawnerSystem*>(FindSystemByIndex(indices[i]));
            if (system == nullptr)
                continue;
            if (play)
                system->Play(frame, data);
            else
                system->Stop(frame, data);
            if (scope.CutShort(retiredBefore))
                return false;
        }
        return true;
    };
    bool whole = true;
    for (const PendingEvent& event : pending)
    {
        // The flag is tested before events.size(), since the descriptions may have gone with the
        // asset once it is false.
        for (size_t i = 0; whole && i < events.size(); ++i)
        {
            const VFXEventDesc& desc = events[i];
            if (desc.name != event.nameId)
                continue;
            // Only the first description with a matching name is used, and its play list is
            // finished before its stop list, so a system in both gets Play and then Stop. An event
            // that no description names does nothing.
            whole = reach(desc.playSystems, *event.attribute->GetData(), true) && reach(desc.stopSystems, *event.attribute->GetData(), false);
            break;
        }
        // Runs for every event, also after a cut, as nobody else owns the attributes any more.
        VFXEventAttribute::Destroy(event.attribute, kMemVFX);
    }
    return whole;
}

VFXSystem* VisualEffect::FindSystemByIndex(uint32_t systemIndex) const
{
    // The list keeps asset order with gaps where a system failed, so the system with index
    // n sits at position n or before it.
    if (m_SystemInstances.empty())
        return nullptr;
    // With asset systems 0, 1 and 3 in the list, a search for 3 starts at the last position and
    // finds it there. A search for 2 starts at the same place, steps back to system 1 and gives
    // up, as the indices only fall from there.
    size_t position = std::min<size_t>(systemIndex, m_SystemInstances.size() - 1);
    for (;;)
    {
        VFXSystem* system = m_SystemInstances[position];
        if (system->GetSystemIndex() == systemIndex)
            return system;
        if (system->GetSystemIndex() < systemIndex || position == 0)
            return nullptr;
        --position;
    }
}

void VisualEffect::DestroySystems()
{
    if (m_SystemInstances.empty())
        return;
    for (VFXSystem* system : m_SystemInstances)
    {
        // Outside a scoped frame no system is in the middle of a call and it can be deleted at
        // once. Inside one it may be the very system whose callback led here, so it is handed to
        // the scope, which deletes it when the outermost frame ends.
        if (m_FrameScope == nullptr)
        {
            delete system;
            continue;
        }
        system->Retire();
        m_FrameScope->Retire(system);
    }
    m_SystemInstances.clear();
    m_SystemsReportBounds = false;
    // The render list can point at the systems just freed.
    if (VFXManager* manager = GetVFXManager())
        manager->GetRenderCommands().Clear();
}

void VisualEffect::DestroyBuffers()
{
    for (ComputeBuffer* buffer : m_GPUBuffers)
        delete buffer;
    m_GPUBuffers.clear();
    m_BufferArgsHead.clear();
    for (VFXEventAttributeData* data : m_CPUBufferData)
        delete data;
    m_CPUBufferData.clear();
}

void VisualEffect::DestroyPendingEvents()
{
    for (const PendingEvent& pending : m_PendingEvents)
        VFXEventAttribute::Destroy(pending.attribute, kMemVFX);
    m_PendingEvents.clear();
}

// m_Asset is kept while m_CachedAsset is cleared: frames and events then do nothing, and
// RegisterWithManager can build everything again from the same asset.
void VisualEffect::Release()
{
    DestroySystems();
    DestroyBuffers();
    DestroyPendingEvents();
    m_CachedAsset = nullptr;
    if (VFXManager* manager = GetVFXManager())
        manager->RemoveAssetHolder(this);
}

void VisualEffect::ReleaseAndClearRenderer()
{
    // Done before Release, because the render items refer to systems that it frees.
    if (VFXRenderer* renderer = GetRenderer())
        renderer->ClearRenderItems();
    Release();
}

// Only settings are stored. Time, current seed and random state are left out because
// ResetSeedAndPlay makes them anew.
template<typename Fields>
void VisualEffect::TransferFields(Fields& fields)
{
    // What is written holds the run-time overrides and their current values.
    if constexpr (std::is_same_v<Fields, StreamWriteFields>)
        m_PropertySheet.ReadBackOverrides(m_ExposedProperties);
    fields.Reference("m_Asset", m_Asset, "VisualEffectAsset");
    fields.Basic("m_StartSeed", m_StartSeed, 0, "unsigned int");
    fields.Basic("m_ResetSeedOnPlay", m_ResetSeedOnPlay, 0x800000, "bool");
    fields.Align();
    fields.Record("m_PropertySheet", "VFXPropertySheetSerializedBase", &m_PropertySheet, [&] { m_PropertySheet.TransferFields(fields); });
}

NUVRO_DEFINE_FIELD_TRANSFERS(VisualEffect)

namespace
{
void CleanupVisualEffectGlobals()
{
    CleanupVisualEffectAnimationBinding();
}
} // namespace

// The two callbacks form a pair: initialize seeds the generator and registers the animation
// binding, and cleanup removes that binding again.
void RegisterVisualEffectClass()
{
    ObjectClassDescription description{&VisualEffect::s_Type, Behaviour::GetTypeStatic(), "VisualEffect", "", "VFX", 2083052967, sizeof(VisualEffect),
                                       &ProduceObjectOfType<VisualEffect>};
    description.initialize = &InitializeVisualEffectGlobals;
    description.cleanup = &CleanupVisualEffectGlobals;
    RegisterObjectClass(description);
}
