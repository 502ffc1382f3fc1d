// The line builder's lane kernels, included once per lane form inside a namespace that
// defines `Lanes` (a vector of kLanes floats) and `SquareRoot` (correctly rounded in each
// lane), each copy compiled for its own target. Each lane runs the scalar arithmetic of one
// point in the same operations and order, so every form gives the same bits.

using Mask = decltype(Lanes{} < Lanes{});
constexpr int kLanes = int(sizeof(Lanes) / sizeof(float));

[[gnu::always_inline]] inline Lanes MaxLanes(Lanes x, Lanes bound)
{
    return x > bound ? x : bound;
}

// A point's bend of one normal (x, y) towards the mean, kept where the bent vector is too
// short to normalise.
[[gnu::always_inline]] inline void BendTowardsMean(Lanes meanX, Lanes meanY, Lanes s, Lanes& x, Lanes& y)
{
    const Lanes bentX = meanX + (x - meanX) * s;
    const Lanes bentY = meanY + (y - meanY) * s;
    const Lanes bentSquared = bentX * bentX + bentY * bentY;
    const Lanes inverse = 1.0f / SquareRoot(bentSquared);
    const Mask normalised = bentSquared > 1e-30f;
    x = normalised ? bentX * inverse : x;
    y = normalised ? bentY * inverse : y;
}

void BendSectionsInLanes(LinePoints& line, const int32_t* starts, float widthMultiplier, float firstLength)
{
    Lanes previousX, previousY;
    int32_t longest = 0;
    for (int k = 0; k < kLanes; ++k)
    {
        previousX[k] = line.normals[starts[k] - 1][0];
        previousY[k] = line.normals[starts[k] - 1][1];
        longest = std::max(longest, starts[k + 1] - starts[k]);
    }
    const float limit = 2.0f * widthMultiplier;
    const Lanes zero = {};
    // A lane past the end of its section bends zeros here, which stay zero.
    float idle[kLanes][4] = {};
    for (int32_t step = 0; step < longest; ++step)
    {
        // Each lane's normals i - 1 and i, which lie side by side.
        float* pairs[kLanes];
        Lanes normalX, normalY, length, ratio;
        for (int k = 0; k < kLanes; ++k)
        {
            const int32_t i = starts[k] + step;
            const bool active = i < starts[k + 1];
            const int32_t measured = active ? i : 0;
            pairs[k] = active ? line.normals[i - 1] : idle[k];
            normalX[k] = pairs[k][2];
            normalY[k] = pairs[k][3];
            length[k] = active ? line.segmentLengths[measured] : 0.0f;
            ratio[k] = line.widthRatios[measured];
        }
        if (step == 0 && line.loop)
            length[0] = firstLength;
        const Mask bends = length < limit;
        const Lanes meanX = (previousX + normalX) * 0.5f;
        const Lanes meanY = (previousY + normalY) * 0.5f;
        const Lanes s = 2.0f * MaxLanes(ratio - 0.5f, zero);
        Lanes bentPreviousX = previousX, bentPreviousY = previousY;
        Lanes bentX = normalX, bentY = normalY;
        BendTowardsMean(meanX, meanY, s, bentPreviousX, bentPreviousY);
        BendTowardsMean(meanX, meanY, s, bentX, bentY);
        // A point that does not bend writes back the normals it read: the carried normal
        // is always the one stored before it.
        previousX = bends ? bentPreviousX : previousX;
        previousY = bends ? bentPreviousY : previousY;
        normalX = bends ? bentX : normalX;
        normalY = bends ? bentY : normalY;
        // In lane order, so that a section's first write to the normal before it comes
        // after the section before it writes that normal back unchanged.
        for (int k = 0; k < kLanes; ++k)
        {
            pairs[k][0] = previousX[k];
            pairs[k][1] = previousY[k];
            pairs[k][2] = normalX[k];
            pairs[k][3] = normalY[k];
        }
        previousX = normalX;
        previousY = normalY;
    }
}
