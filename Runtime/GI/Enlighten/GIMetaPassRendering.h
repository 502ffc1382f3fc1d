#pragma once
// The meta pass on the graphics device: every object of a GI system (mesh renderers with
// each material slot's sub-mesh, terrains with the material and GI mesh the terrain
// manager gives) is drawn with its material's "META" pass into a temporary render texture
// whose unit square is the system's UV atlas, once filled and once in wireframe so that
// thin charts still cover their texels; the target is read back and, for the GI kit,
// dilated and halved. Main thread only: it drives the device and reads components.

#include <cstddef>
#include <cstdint>

#include "Runtime/GI/Enlighten/GIMetaPass.h"

class EnlightenRuntimeServices;
class ImageReference;
class Material;

enum MetaPassFlags : uint32_t
{
    kMetaPassOutputAlbedo = 1,
    kMetaPassOutputRealtimeEmission = 2,
    kMetaPassOutputBakedEmission = 4,
    // Objects are laid out by their baked lightmap UVs instead of the realtime ones.
    kMetaPassUseBakedUVs = 8,
};

enum MetaPassKind
{
    kMetaPassAlbedo = 0,
    kMetaPassEmission = 1,
};

// Renders width x height texels of albedo (8-bit R, G, B, A) and writes them to
// destination: with postProcess dilated dilateCount times and halved downsampleCount
// times ((width >> downsampleCount) x (height >> downsampleCount) texels), else copied
// as rendered. A chart map whose size is not the rendered size is not used. False, with
// an error, without a graphics device that renders; false when nothing could be rendered.
bool RenderGIAlbedo(int32_t width, int32_t height, const MetaPassObject* objects, size_t count, uint8_t* destination, int32_t downsampleCount,
                    int32_t dilateCount, uint32_t flags, bool postProcess, const ChartIndexMap* chartMap, float albedoBoost);
// The same for emission: four half floats per texel.
bool RenderGIEmission(int32_t width, int32_t height, const MetaPassObject* objects, size_t count, uint16_t* destination, int32_t downsampleCount,
                      int32_t dilateCount, uint32_t flags, bool postProcess, const ChartIndexMap* chartMap, float albedoBoost);

// Renders the objects into a temporary target of the image's size and reads it back into
// the image (ARGB32 for albedo, turned to R, G, B, A when swizzle is set; ARGBHalf for
// emission); the device's state and the back buffer as the active target afterwards.
bool RenderMetaPass(int kind, const MetaPassObject* objects, size_t count, uint32_t flags, ImageReference& image, bool swizzle, float albedoBoost);
// Issues the draws of every object with the current target and matrices.
void DrawObjectsWithMetaPass(uint32_t flags, const MetaPassObject* objects, size_t count, int kind, float albedoBoost);
// The index of the last "META" pass of the material's shader's active subshader; -1 when
// there is none or no shader.
int FindMetaPass(const Material* material);

// The realtime GI manager's meta pass: albedo with flags 1, emission with flags 2, both
// rendered at the size asked for and halved once after one dilation, with the scene's
// albedo boost.
class DeviceGIMetaPass : public GIMetaPass
{
public:
    explicit DeviceGIMetaPass(EnlightenRuntimeServices& services) : m_Services(services) {}
    bool RenderAlbedo(int32_t width, int32_t height, const MetaPassObject* objects, size_t count, uint8_t* destination, const ChartIndexMap* charts) override;
    bool RenderEmission(int32_t width, int32_t height, const MetaPassObject* objects, size_t count, uint16_t* destination, const ChartIndexMap* charts) override;

private:
    float AlbedoBoost();
    EnlightenRuntimeServices& m_Services;
};
