#pragma once
// The scene's list of things to draw. Render components enter on created() and leave on removed(), so
// the renderer walks short lists instead of the whole node tree every frame.

#include "engine/scene/IndexedList.h"
#include "engine/scene/SceneService.h"

namespace eng {

class Scene;
class Camera;
class Light;
class MeshRenderer;
class TextMesh;
class ScreenImage;
class ParticleSystem;
class Culler;

class RenderRegistry : public SceneService {
  public:
    explicit RenderRegistry(Scene&) {}

    template <class T>
    IndexedList<T>& list();

    template <class T>
    void add(T* item) {
        list<T>().add(item);
    }
    template <class T>
    void remove(T* item) {
        list<T>().remove(item);
    }
    // Drops `item` from the registry of `scene` if the registry still exists; a closing scene drops its
    // registry whole instead.
    template <class T>
    static void leave(Scene& scene, T* item);

    IndexedList<Camera> cameras;
    IndexedList<Light> lights;
    IndexedList<MeshRenderer> meshes;
    IndexedList<TextMesh> texts;
    IndexedList<ScreenImage> screenImages;
    IndexedList<ParticleSystem> particles;
    IndexedList<Culler> cullers;
};

template <>
inline IndexedList<Camera>& RenderRegistry::list<Camera>() {
    return cameras;
}
template <>
inline IndexedList<Light>& RenderRegistry::list<Light>() {
    return lights;
}
template <>
inline IndexedList<MeshRenderer>& RenderRegistry::list<MeshRenderer>() {
    return meshes;
}
template <>
inline IndexedList<TextMesh>& RenderRegistry::list<TextMesh>() {
    return texts;
}
template <>
inline IndexedList<ScreenImage>& RenderRegistry::list<ScreenImage>() {
    return screenImages;
}
template <>
inline IndexedList<ParticleSystem>& RenderRegistry::list<ParticleSystem>() {
    return particles;
}
template <>
inline IndexedList<Culler>& RenderRegistry::list<Culler>() {
    return cullers;
}

}  // namespace eng

#include "engine/scene/Scene.h"

namespace eng {

template <class T>
void RenderRegistry::leave(Scene& scene, T* item) {
    if (scene.isClosing())
        return;
    if (auto* registry = scene.findService<RenderRegistry>())
        registry->remove(item);
}

}  // namespace eng
