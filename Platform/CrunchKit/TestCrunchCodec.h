/*
 * Declares a test kit whose public fields let a test count the contexts still open and make
 * closing report failure.
 */
#pragma once
// A kit for tests over the container described in README.md.

#include <cstdint>

#include "Platform/CrunchKit/CrunchKit.h"

class TestCrunchCodec : public CrunchKit
{
public:
    static constexpr uint32_t kMagic = 0x4E52434Eu;  // "NCRN"
    static constexpr uint32_t kHeaderBytes = 36;

    bool GetTextureInfo(const void* data, uint32_t size, CrunchTextureInfo& info) override;
    void* BeginUnpack(const void* data, uint32_t size) override;
    bool UnpackLevel(void* context, void** faceDestinations, uint32_t faceCount, uint32_t destinationSize, uint32_t rowPitch, uint32_t level) override;
    bool EndUnpack(void* context) override;

    int openContexts = 0;
    // EndUnpack still frees the context and lowers openContexts when this is set; only its answer
    // changes.
    bool failEnd = false;
};
