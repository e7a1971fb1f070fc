/*
 * Samples a track by finding the two keys around a time and blending their values. It relies on
 * `times` being non-empty, ascending and as long as the filled value list.
 */
#include "engine/anim/AnimationTrack.h"

#include <algorithm>

namespace eng {

AnimationTrack::Segment AnimationTrack::segmentAt(float time) const {
    const size_t last = times.size() - 1;
    if (time <= times.front())
        return {0, 0, 0.0f};
    if (time >= times.back())
        return {last, last, 0.0f};
    // Finds the first key later than `time`. With keys at 0, 0.4 and 0.8, time 0.5 gives to = 2,
    // from = 1 and blend 0.25, which Smooth eases to about 0.156.
    size_t to = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), time) - times.begin());
    size_t from = to - 1;
    float span = times[to] - times[from];
    float blend = span > 0.0f ? (time - times[from]) / span : 1.0f;
    if (interpolation == Interpolation::Smooth)
        blend = blend * blend * (3.0f - 2.0f * blend);
    return {from, to, blend};
}

Vec3 AnimationTrack::sampleVector(float time) const {
    Segment s = segmentAt(time);
    return glm::mix(vectors[s.from], vectors[s.to], s.blend);
}

Quat AnimationTrack::sampleRotation(float time) const {
    if (!usesQuaternions())
        return euler(sampleVector(time));
    Segment s = segmentAt(time);
    return slerpShortest(rotations[s.from], rotations[s.to], s.blend);
}

}  // namespace eng
