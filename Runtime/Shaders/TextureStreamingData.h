#pragma once
// The global record of texture mip streaming: whether it runs on this device and is
// switched on, whether it gathers every camera's view by itself, and the views handed
// to it this frame, and the renderers whose textures changed. The mip streaming manager
// reads and empties the views and renderers once per frame. Main thread only.

#include <cstdint>
#include <vector>

// One view for which textures should have their mips: a camera's, or a transform's.
struct StreamingView
{
    int32_t orthographic = 0;
    float positionX = 0.0f;
    float positionY = 0.0f;
    float positionZ = 0.0f;
    float fieldOfView = 0.0f;
    float orthographicSize = 0.0f;
    int32_t height = 0;
    float mipBias = 0.0f;
};

struct TextureStreamingData
{
    // The device's graphics capabilities allow streaming mips; set with the device.
    bool supported = false;
    bool enabled = false;
    // Cleared by a streaming manager, which hands the views over itself.
    bool gathersAllCameras = true;
    std::vector<StreamingView> views;
    // Renderers one of whose material textures changed: the mip streaming gathers their
    // textures again.
    std::vector<int32_t> renderersToRefresh;

    bool IsActive() const { return supported && enabled; }
    void AddView(const StreamingView& view) { views.push_back(view); }
    void RefreshRendererTextures(int32_t rendererInstanceID) { renderersToRefresh.push_back(rendererInstanceID); }
};

// One saved texture property of a material: the texture's instance ID and its scale.
struct StreamingMaterialTexture
{
    int32_t textureID = 0;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
};
// The saved texture properties of a material in their stored order; false when the ID
// names no material. The material class installs it when it is registered.
typedef bool (*StreamingMaterialTexturesQuery)(int32_t materialID, std::vector<StreamingMaterialTexture>& out);
inline StreamingMaterialTexturesQuery& StreamingMaterialTextures()
{
    static StreamingMaterialTexturesQuery s_Query = nullptr;
    return s_Query;
}

inline TextureStreamingData& GetTextureStreamingData()
{
    static TextureStreamingData s_Data;
    return s_Data;
}
