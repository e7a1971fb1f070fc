/*
 * Turns clip JSON into an AnimationClip, or throws a ContentError whose message says where in the
 * source the problem lies. Data flows from load, which reads and parses the text, through fromJson
 * into readTrack and readEvent, and readTrack hands key values on to readKeyValue. Each level
 * extends the `where` string, so an error can read "Dig.json: tracks[0].keys[2]: key times must
 * ascend". The checks also establish what playback builds on: a length above 0, tracks with at
 * least one key, ascending key times and sorted events.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "engine/platform/DataDirectory.h"
#include "engine/scene/JsonFields.h"

namespace eng {

using nlohmann::json;

namespace {

// A misspelt key would otherwise be ignored without a word; content files are checked like scenes.
void rejectUnknownKeys(const json& object, const std::set<std::string>& allowed, const std::string& where) {
    for (const auto& [key, value] : object.items())
        if (!allowed.contains(key))
            throw ContentError(where + ": unknown key \"" + key + "\"");
}

// Callers run this before rejectUnknownKeys: items() also walks arrays, with their indices as
// keys, so a list would otherwise be reported as having an unknown key "0".
const json& requireObject(const json& value, const std::string& where) {
    if (!value.is_object())
        throw ContentError(where + ": must be an object");
    return value;
}

// The returned reference points into `object`, so it lasts no longer than the parsed document. A
// missing key and a value of the wrong type give the same error.
const json& requireArray(const json& object, const char* key, const std::string& where) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_array())
        throw ContentError(where + ": \"" + key + "\" must be a list");
    return *it;
}

// Whole numbers pass as well as fractions, so a time may be written as 0 or 0.4.
float requireNumber(const json& object, const char* key, const std::string& where) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_number())
        throw ContentError(where + ": \"" + key + "\" must be a number");
    return it->get<float>();
}

// The fallback stands in for an absent key alone; a key that is present with null or a number is
// an error.
std::string optionalString(const json& object, const char* key, std::string fallback,
                           const std::string& where) {
    auto it = object.find(key);
    if (it == object.end())
        return fallback;
    if (!it->is_string())
        throw ContentError(where + ": \"" + key + "\" must be text");
    return it->get<std::string>();
}

TrackProperty parseProperty(const std::string& text, const std::string& where) {
    if (text == "position")
        return TrackProperty::Position;
    if (text == "rotation")
        return TrackProperty::Rotation;
    if (text == "scale")
        return TrackProperty::Scale;
    throw ContentError(where + ": property \"" + text + "\" is not position, rotation or scale");
}

Interpolation parseInterpolation(const std::string& text, const std::string& where) {
    if (text == "linear")
        return Interpolation::Linear;
    if (text == "smooth")
        return Interpolation::Smooth;
    throw ContentError(where + ": interpolation \"" + text + "\" is not linear or smooth");
}

// Appends one value to `vectors` or `rotations`, and the track's first key settles which. A
// rotation of four numbers is a quaternion and other values go through vec3FromJson. Since
// usesQuaternions() looks just at whether `rotations` is empty, a track holding both kinds would
// be sampled with indices that no longer match `times`; hence the check in each branch.
void readKeyValue(AnimationTrack& track, const json& value, const std::string& where) {
    try {
        if (track.property == TrackProperty::Rotation && value.is_array() && value.size() == 4) {
            if (!track.vectors.empty())
                throw ContentError("a track's rotations are all euler angles or all quaternions");
            track.rotations.push_back(rotationFromJson(value));
            return;
        }
        // Position and scale keys never fill `rotations`, so this can fire for rotation tracks
        // alone.
        if (!track.rotations.empty())
            throw ContentError("a track's rotations are all euler angles or all quaternions");
        // Stops a bare number from reaching vec3FromJson, whose single-number form is meant for
        // scale.
        if (track.property == TrackProperty::Rotation && !value.is_array())
            throw ContentError("a rotation is [x, y, z] in degrees or a quaternion [x, y, z, w]");
        track.vectors.push_back(vec3FromJson(value));
    } catch (const ContentError& e) {
        // The messages thrown above carry no location, so it is put in front here.
        throw ContentError(where + ": " + e.what());
    }
}

AnimationTrack readTrack(const json& source, const std::string& where) {
    requireObject(source, where);
    rejectUnknownKeys(source, {"node", "property", "interpolation", "keys"}, where);
    AnimationTrack track;
    track.nodePath = optionalString(source, "node", "", where);
    // Tested separately because the "" fallback below would otherwise be reported as a wrong
    // property name instead of a missing one.
    if (!source.contains("property"))
        throw ContentError(where + ": \"property\" is missing");
    track.property = parseProperty(optionalString(source, "property", "", where), where);
    track.interpolation = parseInterpolation(optionalString(source, "interpolation", "linear", where), where);
    const json& keys = requireArray(source, "keys", where);
    // segmentAt reads times.front() and computes times.size() - 1, both of which need a key to
    // exist.
    if (keys.empty())
        throw ContentError(where + ": a track needs at least one key");
    for (size_t i = 0; i < keys.size(); ++i) {
        std::string keyWhere = where + ".keys[" + std::to_string(i) + "]";
        requireObject(keys[i], keyWhere);
        rejectUnknownKeys(keys[i], {"time", "value"}, keyWhere);
        float time = requireNumber(keys[i], "time", keyWhere);
        // Equal times pass: keys at 0, 0.4 and 0.4 make the value jump at 0.4. Comparing with the
        // previous key is enough to prove the whole list ascending, which the binary search in
        // segmentAt requires.
        if (!track.times.empty() && time < track.times.back())
            throw ContentError(keyWhere + ": key times must ascend");
        if (!keys[i].contains("value"))
            throw ContentError(keyWhere + ": \"value\" is missing");
        // One time and one value are added per key, so `times` and the filled value list stay the
        // same length and share indices. If the value throws, the half-built track is dropped with
        // the exception.
        track.times.push_back(time);
        readKeyValue(track, keys[i]["value"], keyWhere);
    }
    return track;
}

AnimationEvent readEvent(const json& source, float length, const std::string& where) {
    requireObject(source, where);
    rejectUnknownKeys(source, {"time", "name", "argument"}, where);
    AnimationEvent event;
    event.time = requireNumber(source, "time", where);
    // Both ends are allowed: in a clip of 0.8 seconds, an event at 0 fires as a pass begins and
    // one at 0.8 as it ends.
    if (event.time < 0.0f || event.time > length)
        throw ContentError(where + ": time " + std::to_string(event.time) + " is outside the clip");
    event.name = optionalString(source, "name", "", where);
    if (event.name.empty())
        throw ContentError(where + ": an event needs a name");
    event.argument = optionalString(source, "argument", "", where);
    return event;
}

}  // namespace

AnimationClip AnimationClip::fromJson(const json& source, const std::string& where) {
    requireObject(source, where);
    rejectUnknownKeys(source, {"name", "length", "loop", "tracks", "events"}, where);
    AnimationClip clip;
    // Without a name, a source called "clips/miner/Dig.json" gives "Dig".
    clip.name = optionalString(source, "name", std::filesystem::path(where).stem().string(), where);
    // Read before the events, whose times are checked against it.
    clip.length = requireNumber(source, "length", where);
    // Written as a negation so that a NaN is refused too. The animator divides by the length and
    // subtracts it once per loop.
    if (!(clip.length > 0.0f))
        throw ContentError(where + ": length must be more than 0 seconds");
    if (auto it = source.find("loop"); it != source.end()) {
        if (!it->is_boolean())
            throw ContentError(where + ": \"loop\" must be true or false");
        clip.loop = it->get<bool>();
    }
    if (source.contains("tracks")) {
        const json& tracks = requireArray(source, "tracks", where);
        for (size_t i = 0; i < tracks.size(); ++i)
            clip.tracks.push_back(readTrack(tracks[i], where + ": tracks[" + std::to_string(i) + "]"));
    }
    if (source.contains("events")) {
        const json& events = requireArray(source, "events", where);
        for (size_t i = 0; i < events.size(); ++i)
            clip.events.push_back(
                readEvent(events[i], clip.length, where + ": events[" + std::to_string(i) + "]"));
        // Playback stops looking at the first event past the playhead, so events must be in time
        // order whatever order the content lists them in. The stable sort keeps events with equal
        // times firing in their listed order.
        std::stable_sort(clip.events.begin(), clip.events.end(),
                         [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    }
    return clip;
}

// An unreadable file and malformed JSON both surface as ContentError, so callers have one type to
// catch. fromJson stays outside the try because its errors already name the file.
AnimationClip AnimationClip::load(const std::string& file) {
    auto text = DataDirectory::readAllText(file);
    if (!text)
        throw ContentError(file + ": cannot be read");
    json source;
    try {
        source = json::parse(*text);
    } catch (const json::exception& e) {  // also a number too large for a double, not only bad syntax
        throw ContentError(file + ": " + e.what());
    }
    return fromJson(source, file);
}

}  // namespace eng
