#pragma once
// The shell's video texture cache functions: decoded pixel buffers become textures of the
// selected rendering API through the platform's texture cache (Metal, or OpenGL ES), and
// a sampling record keeps the last frame's buffer and texture alive until the next one.

#include <cstdint>

#include "Platform/CoreVideo/CVPixelBuffer.h"

// A Metal or OpenGL ES texture cache for the selected API; null (with a printed error)
// when it cannot be made.
void* CreateVideoTextureCache();
void ReleaseVideoTextureCache(void* cache);
// The cache's texture of the image (BGRA, plane 0), null (with a printed error) on failure.
void* CreateColorTextureFromImage(void* cache, CoreVideo::CVPixelBufferRef image, int width, int height);
void* CreateHalfFloatTextureFromImage(void* cache, CoreVideo::CVPixelBufferRef image, int width, int height);
void ReleaseVideoCacheTexture(void* texture);
// The native texture of a cache texture: the GL name, or the Metal texture's address.
intptr_t GetTextureFromCVTextureCache(void* texture);
void FlushVideoTextureCache(void* cache);

struct CMVideoSampling
{
    void* cvTextureCache = nullptr;
    void* cvTextureCacheTexture = nullptr;
    CoreVideo::CVPixelBufferRef cvImageBuffer = nullptr;
};

void CMVideoSampling_Init(CMVideoSampling* sampling);
void CMVideoSampling_Release(CMVideoSampling* sampling);
// Keeps the image (retained), lets the previous frame go and makes the new frame's texture
// ('BGRA' colour, 'hdep' half floats; other formats are printed and make none). The
// native texture, 0 when none.
intptr_t CMVideoSampling_SampleBuffer(CMVideoSampling* sampling, CoreVideo::CVPixelBufferRef image, int* outWidth, int* outHeight);
intptr_t CMVideoSampling_CurrentTexture(const CMVideoSampling* sampling);
