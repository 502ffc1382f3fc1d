#pragma once
// The meta pass as the realtime GI manager's full albedo update uses it: renders a
// system's renderers with their materials' meta pass into an albedo image (8-bit RGBA per
// texel) or an emission image (four half floats per texel) of the given size, dilated and
// downsampled once, so the result is half the rendered size. The module gives its manager
// the device's (DeviceGIMetaPass); without one every full update fails and the system
// keeps its previous albedo.

#include <cstddef>
#include <cstdint>

struct ChartIndexMap;

struct MetaPassObject
{
    int32_t rendererInstanceID = 0;
    float lightmapScaleOffset[4] = {1, 1, 0, 0};
    float mainTextureScale[2] = {1, 1};
    float mainTextureOffset[2] = {0, 0};
};

class GIMetaPass
{
public:
    virtual ~GIMetaPass() = default;
    // width x height is the rendered size; destination holds (width / 2) x (height / 2)
    // texels. False when nothing could be rendered.
    virtual bool RenderAlbedo(int32_t width, int32_t height, const MetaPassObject* objects, size_t count, uint8_t* destination, const ChartIndexMap* charts) = 0;
    virtual bool RenderEmission(int32_t width, int32_t height, const MetaPassObject* objects, size_t count, uint16_t* destination,
                                const ChartIndexMap* charts) = 0;
};
