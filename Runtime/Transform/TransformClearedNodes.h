#pragma once

#include <cstdint>

class Transform;

// A transform whose tree's storage was cleared keeps the interests that systems set on its
// node, and its changes not yet collected, until a storage gives it a node again. When
// another transform takes its place on its game object while neither has a storage, this
// hands what `previous` kept to `successor`, joined with what `successor` kept itself, so
// the systems watching that place find it on the successor's next node.
void PassClearedNodeTo(const Transform& previous, const Transform& successor);

// Takes the change systems and hierarchy systems given off what the transform kept while it
// has no storage, so a system that lets the transform go then is not watching it again on
// its next node. Nothing happens for a transform that keeps nothing.
void ForgetKeptInterest(const Transform& transform, uint64_t changeSystems, uint32_t hierarchySystems);
