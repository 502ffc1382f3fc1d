#pragma once
// Rendering one light's shadow map on the main thread once its projection job is done: a
// temporary render texture, the terrain's casters turned into nodes per pass, each pass
// (cascade, cube face or spot camera) with its camera, bias constants, viewport and the
// light's command buffers, and its casters spread over drawing jobs the device runs.
//
// Command-buffer masks: cube face k is 1 << k (the whole map 63), cascade k is 64 << k
// (the whole map 960), the one pass of a spot or area light 1024 (also its whole map).

#include <cstdint>

#include "Runtime/Graphics/Shadows/ShadowMapJobHeader.h"

class GfxDevice;
class RenderTexture;
struct ShaderPassContext;

inline constexpr int kShadowEventBeforeMap = 0;
inline constexpr int kShadowEventAfterMap = 1;
inline constexpr int kShadowEventBeforeMask = 2;
inline constexpr int kShadowEventAfterMask = 3;
inline constexpr int kShadowEventBeforePass = 4;
inline constexpr int kShadowEventAfterPass = 5;

uint32_t GetShadowMapEventMask(int lightType);
uint32_t GetShadowPassEventMask(int lightType, int pass);

// Splits a pass's n caster ranges into jobs of at least 128 ranges, never more than
// maxJobs; each share but the last is n / jobs. Returns the job count (0 for no ranges).
int SplitShadowCasterJobs(int rangeCount, int maxJobs, int shares[], int shareCapacity);

// nuvro_LightShadowBias of a cascade: depth bias scaled by the projection's depth term,
// and the normal bias over the cascade's texel size (wider with soft shadows in effect).
Vector4f ComputeCascadeShadowBias(const ShadowMapJobHeader& header, const ShadowSplit& split, float projectionDepthScale, bool softShadowsAllowed);
// nuvro_LightShadowBias of a spot or point light.
Vector4f ComputeLocalShadowBias(float bias, bool doublesBias, bool reversedDepth);

RenderTexture* RenderShadowMap(ShadowMapJobHeader& header, ShaderPassContext& passContext, uint32_t renderTargetFlags);
