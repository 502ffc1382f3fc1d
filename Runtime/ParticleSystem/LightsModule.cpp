/*
 * Gives chosen particles a light each, modelled on one template light, and offers those lights to
 * camera culling. AssignLights marks new particles in lightsBits; RefreshTemplate takes a
 * reference to the template's record, and Update then gives each marked particle in its range a
 * SharedLightData copy that follows its position, colour and size. Copies move between
 * activeLights and freeLights, and the module holds a reference to those in either list.
 * AddVisibleLights reads what Update left in activeLights, so a camera sees the lights of the
 * latest update. AddParticleSystemLights runs that step over the manager's active systems for one
 * light type.
 */
#include "Runtime/ParticleSystem/LightsModule.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightSetup.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Graphics/Lighting/LightManager.h"
#include "Runtime/Graphics/Lighting/SharedLightData.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/ParticleSystem/ColorBySpeedModule.h"
#include "Runtime/ParticleSystem/ColorModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemManager.h"
#include "Runtime/ParticleSystem/ParticleSystemModuleSet.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/ParticleSystem/ScriptParticle.h"
#include "Runtime/SerializedValues/ActiveColorSpace.h"

namespace
{
// Below these a copy lights nothing and no camera is offered it.
constexpr float kMinVisibleRange = 1e-6f;
constexpr float kMinVisibleIntensity = 1e-6f;
// An emitter scaled to zero on one axis has a scale product of 0; this floor keeps the range
// factor above zero.
constexpr float kMinScaleFactor = 1e-5f;
// At or below this speed a direction is not divided by its length, which could be zero.
constexpr float kMinTravelSpeed = 1e-5f;

// A fresh generator per call makes the factor depend on the seed and offset alone, so a particle
// gets the same factor at every update and its light does not flicker between the two curves. The
// sum may wrap, which is harmless for unsigned values.
float StreamFactor(uint32_t seed, uint32_t offset)
{
    RandomGenerator stream(seed + offset);
    return stream.GetFloat();
}

ParticleLightTemplateResolver s_TemplateResolver = nullptr;

// The record of a light the light manager lists (an enabled light), else null.
SharedLightData* FindListedLight(int32_t instanceID)
{
    LightManager* manager = GetLightManager();
    size_t count = 0;
    SharedLightData* const* lights = manager != nullptr ? manager->GetLights(count) : nullptr;
    for (size_t i = 0; i < count; ++i)
        if (lights[i] != nullptr && lights[i]->instanceID == instanceID)
            return lights[i];
    return nullptr;
}

// An installed resolver has the last word: when it returns null, the light manager's list is not
// searched as well.
SharedLightData* FindLightRecord(int32_t instanceID)
{
    return s_TemplateResolver != nullptr ? s_TemplateResolver(instanceID) : FindListedLight(instanceID);
}

bool IsAreaLight(int32_t type)
{
    return type == kLightRectangle || type == kLightDisc;
}

// The template settings every update copies again; the rest of a copy stays as it was made.
void CopyTemplateSettings(const SharedLightData& from, SharedLightData& to)
{
    to.type = from.type;
    to.cullingMask = from.cullingMask;
    to.spotAngle = from.spotAngle;
    to.invCosHalfSpotAngle = from.invCosHalfSpotAngle;
    to.cotanHalfSpotAngle = from.cotanHalfSpotAngle;
    to.shadowType = from.shadowType;
    to.shadowResolution = from.shadowResolution;
    to.shadowCustomResolution = from.shadowCustomResolution;
    to.shadowCasterMode = from.shadowCasterMode;
    to.shadowStrength = from.shadowStrength;
    to.shadowBias = from.shadowBias;
    to.shadowNormalBias = from.shadowNormalBias;
    to.shadowNearPlane = from.shadowNearPlane;
    to.hasCookie = from.hasCookie;
    to.cookie = from.cookie;
    to.cookieID = from.cookieID;
    to.cookieSize = from.cookieSize;
    to.renderMode = from.renderMode;
    to.drawHalo = from.drawHalo;
    to.colorTemperature = from.colorTemperature;
    to.useColorTemperature = from.useColorTemperature;
    to.bounceIntensity = from.bounceIntensity;
}
} // namespace

// Passing null goes back to searching the light manager's list. Records already held by modules
// stay until their next RefreshTemplate.
void SetParticleLightTemplateResolver(ParticleLightTemplateResolver resolver)
{
    s_TemplateResolver = resolver;
}

ParticleLightTemplateResolver GetParticleLightTemplateResolver() { return s_TemplateResolver; }

LightsModule::LightsModule(MemLabelId label)
    : ParticleSystemModule(false), rangeCurve(label), intensityCurve(label), activeLights(label), freeLights(label)
{
    Reset();
}

LightsModule::~LightsModule()
{
    ReleaseAll();
}

// Also drops the template record and both lists of copies, so no lights are made again until
// RefreshTemplate has run.
void LightsModule::Reset()
{
    enabled = false;
    ratio = 0.0f;
    randomDistribution = true;
    color = true;
    range = true;
    intensity = true;
    rangeCurve.Reset(kMMCScalar, 1.0f);
    intensityCurve.Reset(kMMCScalar, 1.0f);
    maxLights = 20;
    ratioAccumulator = 0.0f;
    ReleaseAll();
}

// Clearing the accumulator along with the seed makes both ways of distributing lights repeat
// exactly for the same seed and emissions.
void LightsModule::SeedRandom(const ParticleSystemReadOnlyState& state)
{
    random.SetSeed(static_cast<uint32_t>(state.randomSeed));
    ratioAccumulator = 0.0f;
}

// Writes the light bit of every particle in [first, end), including false, so a reused slot does
// not keep its former bit. In the non-random mode only the first newCount particles advance the
// accumulator; the others are left unlit. Without the bit array neither the generator nor the
// accumulator moves.
void LightsModule::AssignLights(ParticleSystemParticles& particles, size_t first, size_t end, size_t newCount)
{
    if (particles.lightsBits.empty())
        return;
    for (size_t i = first; i < end; ++i)
    {
        bool lit = false;
        // A draw of exactly 0 would pass the <= test at ratio 0, hence the separate check, which
        // also takes no draw from the generator.
        if (randomDistribution)
            lit = ratio != 0.0f && random.GetFloat() <= ratio;
        else if (newCount > 0)
        {
            // The accumulator carries over between emissions, so a ratio of 0.25 lights
            // every fourth particle however they are emitted.
            --newCount;
            ratioAccumulator += ratio;
            if (ratioAccumulator >= 1.0f)
            {
                lit = true;
                // Subtracting 1 rather than clearing keeps the remainder. With ratio 0.4 the sums
                // run 0.4, 0.8, 1.2 (lit, 0.2 left), 0.6, 1.0 (lit), so about two in five
                // particles are lit.
                ratioAccumulator -= 1.0f;
            }
        }
        particles.SetBit(particles.lightsBits, i, lit);
    }
}

// Looks the template up anew and swaps the held reference. When the light is not found the module
// has no template, so Update adds no lights and AddVisibleLights offers none, but
// templateInstanceID and the copies stay, ready for reuse if the same light turns up again.
void LightsModule::RefreshTemplate()
{
    if (templateParameters != nullptr)
        templateParameters->Release();
    templateParameters = nullptr;
    const int32_t instanceID = light.GetInstanceID();
    SharedLightData* found = instanceID != 0 ? FindLightRecord(instanceID) : nullptr;
    if (found == nullptr)
        return;
    templateParameters = found;
    templateParameters->AddRef();
    // Copies are never reused across light objects.
    if (templateInstanceID != instanceID)
    {
        for (SharedLightData* copy : activeLights)
            copy->Release();
        for (SharedLightData* copy : freeLights)
            copy->Release();
        activeLights.clear();
        freeLights.clear();
        templateInstanceID = instanceID;
    }
}

// A count of 1 means only the module still refers to the copy, so it can be rewritten. A higher
// count means something else, such as a culling record, still reads it, and it stays in
// activeLights until a later call. With counts 1, 2, 1 the first and third are freed and the
// second moves to slot 0; kept never passes the read position, so compacting in place loses
// nothing.
void LightsModule::RecycleLights()
{
    size_t kept = 0;
    for (SharedLightData* copy : activeLights)
    {
        if (copy->refCount.load(std::memory_order_acquire) == 1)
            freeLights.push_back(copy);
        else
            activeLights[kept++] = copy;
    }
    activeLights.resize_uninitialized(kept);
}

void LightsModule::ReleaseAll()
{
    if (templateParameters != nullptr)
        templateParameters->Release();
    templateParameters = nullptr;
    // With the identity cleared, the next RefreshTemplate that finds a light records its ID
    // afresh.
    templateInstanceID = 0;
    for (SharedLightData* copy : activeLights)
        copy->Release();
    for (SharedLightData* copy : freeLights)
        copy->Release();
    activeLights.clear();
    freeLights.clear();
}

void LightsModule::Update(const UpdateContext& context, size_t first, size_t end)
{
    // An update of a part of the particles (those just born from a sub-emitter) adds
    // their lights to the others' instead of taking those back for the frame.
    if (context.fullRange)
        RecycleLights();
    if (templateParameters == nullptr)
        return;
    const SharedLightData& source = *templateParameters;
    const ParticleSystemParticles& particles = context.particles;
    if (particles.lightsBits.empty())
        return;
    // Particles simulated in world space already have world positions, so the matrix is the
    // identity; the emitter scale still enters the light range below.
    const Matrix4x4f world = context.worldSpace ? Matrix4x4f(Matrix4x4f::IdentityTag{}) : context.localToWorld;
    const Vector3f& s = context.emitterScale;
    // The cube root of the scale's volume serves as one uniform factor: a scale of (2, 4, 1) has
    // volume 8 and gives about 2. The absolute value keeps mirrored scales from giving pow a
    // negative base.
    const float scaleFactor = std::max(kMinScaleFactor, std::pow(std::fabs(s.x * s.y * s.z), 0.33333334f));
    const bool pointLight = source.type == kLightPoint;
    const float baseRange = IsAreaLight(source.type) ? source.areaRange : source.range;
    const int colorSpace = GetActiveColorSpace();
    size_t reused = 0;
    ScriptParticle record;
    for (size_t d = first; d < end; ++d)
    {
        if (!particles.GetBit(particles.lightsBits, d))
            continue;
        SharedLightData* copy;
        if (reused < freeLights.size())
            copy = freeLights[reused++];
        else
            copy = new SharedLightData(source);
        activeLights.push_back(copy);

        const Vector3f position(particles.position[0][d], particles.position[1][d], particles.position[2][d]);
        const Vector3f placed = world.MultiplyPoint3(position);
        Matrix4x4f transform;
        // A point light shines equally in all directions, so it needs no rotation; other types are
        // turned to face along the particle's travel.
        if (pointLight)
            transform.SetTranslate(placed);
        else
        {
            Vector3f direction(particles.velocity[0][d] + particles.animatedVelocity[0][d], particles.velocity[1][d] + particles.animatedVelocity[1][d],
                               particles.velocity[2][d] + particles.animatedVelocity[2][d]);
            const float speed = Magnitude(direction);
            // A particle at rest has no heading, so its light faces along the x axis of the
            // simulation space.
            direction = speed > kMinTravelSpeed ? direction / speed : Vector3f(1.0f, 0.0f, 0.0f);
            direction = world.MultiplyVector3(direction);
            Quaternionf rotation(0.0f, 0.0f, 0.0f, 1.0f);
            // Travel along the y axis leaves no usable up vector, so the look rotation is tried
            // again with x as up.
            if (!LookRotationToQuaternion(direction, Vector3f(0.0f, 1.0f, 0.0f), &rotation))
                LookRotationToQuaternion(direction, Vector3f(1.0f, 0.0f, 0.0f), &rotation);
            transform.SetTR(placed, rotation);
        }
        copy->lightToWorld = transform;
        Matrix4x4f::InvertAffine(transform, copy->worldToLight);

        // The particle's record is built only for the colour modules that read it.
        if (context.color != nullptr || context.colorBySpeed != nullptr)
            particles.CopyOut(d, 1, &record);
        // The lifetime is rebuilt from its stored inverse, with 0 standing for no lifetime. With
        // an inverse of 0.2 and 25 percent elapsed, the lifetime is 5, the remainder 3.75 and t is
        // 0.25.
        const float inverse = particles.inverseStartLifetime[d];
        const float startLifetime = inverse != 0.0f ? 1.0f / inverse : 0.0f;
        const float remaining = startLifetime * (1.0f - particles.lifetimePercentage[d] * 0.01f);
        const float t = startLifetime != 0.0f ? (startLifetime - remaining) / startLifetime : 0.0f;
        const uint32_t seed = particles.randomSeed[d];
        const float rangeValue = rangeCurve.Evaluate(t, StreamFactor(seed, kRangeStream));
        const float intensityValue = intensityCurve.Evaluate(t, StreamFactor(seed, kIntensityStream));

        float lightColor[3] = {source.color[0], source.color[1], source.color[2]};
        float lightIntensity = intensityValue * source.intensity;
        if (color || intensity)
        {
            uint32_t c = particles.color[d];
            if (context.color != nullptr)
                context.color->GetParticleColor(record, c);
            if (context.colorBySpeed != nullptr)
                context.colorBySpeed->EvaluateParticleColor(record, c);
            // Red is in the lowest byte and alpha in the highest. The particle's colour replaces
            // the template's instead of tinting it, while alpha scales the intensity: an alpha of
            // 128 leaves about half.
            if (color)
                for (int channel = 0; channel < 3; ++channel)
                    lightColor[channel] = float((c >> (8 * channel)) & 0xFFu) / 255.0f;
            if (intensity)
                lightIntensity = lightIntensity * float(c >> 24) / 255.0f;
        }
        std::copy(lightColor, lightColor + 3, copy->color);
        copy->intensity = lightIntensity;
        copy->finalColor = ColorRGBAf(lightColor[0] * lightIntensity, lightColor[1] * lightIntensity, lightColor[2] * lightIntensity, 1.0f);

        float sizeFactor = 1.0f;
        // Reduces the particle's size to one number: the x size when uniform, the cube root of the
        // volume for meshes, else the square root of the area. A 4 by 9 billboard gives 6, so a
        // template range of 10 becomes 60 before the scale and curve factors.
        if (range)
        {
            const ParticleFloatArray* size = particles.Has(ParticleSystemParticles::kCurrentSize) ? particles.size : particles.startSize;
            const float x = size[0][d];
            if (!particles.Uses3DSize())
                sizeFactor = x;
            else if (context.meshMode)
                sizeFactor = std::cbrt(x * size[1][d] * size[2][d]);
            else
                sizeFactor = std::sqrt(x * size[1][d]);
        }
        copy->range = scaleFactor * rangeValue * (sizeFactor * baseRange);
        if (IsAreaLight(source.type))
            copy->areaRange = copy->range;
        CopyTemplateSettings(source, *copy);
        // Comes last because it works on the finished copy, after its transform, colour, range and
        // template settings are in place.
        PrecalcLightShaderData(*copy, colorSpace);
    }
    // The free copies taken were the oldest ones.
    freeLights.erase(freeLights.begin(), freeLights.begin() + reused);
}

// Handles one light type per call and returns at once when the template is of another. The culling
// mask is tested once on the template, since the copies take theirs from it. Each accepted light
// adds one record to extras and one to counter, so the two grow together.
void LightsModule::AddVisibleLights(const LightCullJobData& job, dynamic_array<ActiveLight>& extras, size_t& counter, int lightType) const
{
    if (templateParameters == nullptr || templateParameters->type != lightType || job.cullingParameters == nullptr || job.shadowCullData == nullptr)
        return;
    if (!IsLightActive(*templateParameters, job.cameraCullingMask))
        return;
    const CullingParameters& parameters = *job.cullingParameters;
    const ShadowCullData& data = *job.shadowCullData;
    int32_t visited = 0;
    for (SharedLightData* copy : activeLights)
    {
        // A copy skipped below still takes one of the places.
        if (visited == maxLights)
            break;
        ++visited;
        const float lightRange = copy->GetRange();
        if (lightRange < kMinVisibleRange || copy->intensity < kMinVisibleIntensity)
            continue;
        const Vector3f center = copy->GetPosition();
        // The light is treated as a sphere: with range 10, a centre 12 outside the planes is
        // skipped, while one 8 outside still reaches into view.
        if (DistanceOutsidePlanes(center, parameters.cullingPlanes, parameters.cullingPlaneCount) >= lightRange)
            continue;
        Rectf rects[2];
        int32_t mask = 0;
        // With the whole screen covered there is nothing to compute: each eye gets the full
        // rectangle, and the mask becomes 1 for a single view or 3 for stereo.
        if (data.wholeScreen != 0)
        {
            for (int eye = 0; eye < (data.isStereo != 0 ? 2 : 1); ++eye)
            {
                rects[eye] = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
                mask |= 1 << eye;
            }
        }
        else
            CalculateLightScreenRects(data, *copy, rects, mask);
        // The record takes its own reference to the copy.
        SetupActiveLight(job, Vector4f(center.x, center.y, center.z, lightRange), rects, data.isStereo != 0, mask != 0, *copy, extras.emplace_back(), 1.0f);
        ++counter;
    }
}

// Systems whose lights module is disabled are passed over here, as AddVisibleLights does not check
// that itself.
void AddParticleSystemLights(const LightCullJobData& job, CullResults&, dynamic_array<ActiveLight>& extras, size_t& counter, int lightType, void*)
{
    ParticleSystemManager* manager = GetParticleSystemManager();
    if (manager == nullptr)
        return;
    for (ParticleSystem* system : manager->GetActive())
    {
        const LightsModule& lights = system->GetModules().lights;
        if (lights.enabled)
            lights.AddVisibleLights(job, extras, counter, lightType);
    }
}
