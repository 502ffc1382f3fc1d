// Treats arbitrary bytes as the stream form of a MinMaxCurve (first byte even) or a
// MinMaxGradient (odd), reads it, evaluates the value and writes it back.

#include <cstddef>
#include <cstdint>

#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/MinMaxGradient.h"
#include "Runtime/ParticleSystem/PolynomialCurve.h"
#include "Runtime/Serialization/StreamTransfer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool gradient = (data[0] & 1) != 0;
    StreamReadTransfer reader(data + 1, size - 1);
    StreamWriteTransfer writer;
    const float times[] = {0.0f, 0.3f, 1.0f, -2.0f, 7.5f};
    if (gradient)
    {
        MinMaxGradient value;
        value.TransferFastRead(reader);
        for (float t : times)
            value.Evaluate(t, 0.5f);
        OptimizedGradient tables[2];
        value.PrepareForEvaluation(tables);
        value.TransferWrite(writer);
    }
    else
    {
        MinMaxCurve value;
        value.TransferFastRead(reader);
        for (float t : times)
            value.Evaluate(t, 0.25f);
        GetValueRange(value);
        if (IsIntegrable(value))
        {
            GetIntegralRange(value);
            GetDoubleIntegralRange(value);
        }
        value.TransferWrite(writer);
    }
    return 0;
}
