#pragma once
// Test support shared by the module's tests and benchmarks: a compute shader of the given
// kernels for the Metal renderer, each kernel with one byte of stand-in code, its kernels
// made.

#include <initializer_list>

#include "Runtime/Shaders/Asset/ComputeShader.h"
#include "Runtime/Shaders/FastPropertyName.h"

inline ComputeShader* MakeVFXTestComputeShader(const char* name, std::initializer_list<const char*> kernels)
{
    ComputeShader* shader = NewObject<ComputeShader>();
    shader->SetName(name);
    ComputeShaderVariant& variant = shader->GetVariants().emplace_back();
    variant.targetRenderer = kGfxRendererMetal;
    for (const char* kernel : kernels)
    {
        ComputeShaderKernel& entry = variant.kernels.emplace_back();
        entry.name = GetPropertyNameID(kernel);
        entry.code.push_back(1);
    }
    shader->CreateKernels();
    return shader;
}
