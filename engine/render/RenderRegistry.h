#pragma once
// The scene's list of things to draw. Render components enter on created() and leave on removed(), so
// the renderer walks short lists instead of the whole node tree every frame.

#include <algorithm>
#include <vector>

#include "engine/scene/SceneService.h"

namespace eng {

class Scene;
class Camera;
class Light;
class MeshRenderer;
class TextMesh;
class ScreenImage;
class ParticleSystem;

class RenderRegistry : public SceneService {
  public:
    explicit RenderRegistry(Scene&) {}

    template <class T>
    std::vector<T*>& list();

    template <class T>
    void add(T* item) {
        list<T>().push_back(item);
    }
    template <class T>
    void remove(T* item) {
        auto& items = list<T>();
        items.erase(std::remove(items.begin(), items.end(), item), items.end());
    }
    // Drops `item` from the registry of `scene` if the registry still exists.
    template <class T>
    static void leave(Scene& scene, T* item);

    std::vector<Camera*> cameras;
    std::vector<Light*> lights;
    std::vector<MeshRenderer*> meshes;
    std::vector<TextMesh*> texts;
    std::vector<ScreenImage*> screenImages;
    std::vector<ParticleSystem*> particles;
};

template <>
inline std::vector<Camera*>& RenderRegistry::list<Camera>() {
    return cameras;
}
template <>
inline std::vector<Light*>& RenderRegistry::list<Light>() {
    return lights;
}
template <>
inline std::vector<MeshRenderer*>& RenderRegistry::list<MeshRenderer>() {
    return meshes;
}
template <>
inline std::vector<TextMesh*>& RenderRegistry::list<TextMesh>() {
    return texts;
}
template <>
inline std::vector<ScreenImage*>& RenderRegistry::list<ScreenImage>() {
    return screenImages;
}
template <>
inline std::vector<ParticleSystem*>& RenderRegistry::list<ParticleSystem>() {
    return particles;
}

}  // namespace eng

#include "engine/scene/Scene.h"

namespace eng {

template <class T>
void RenderRegistry::leave(Scene& scene, T* item) {
    if (auto* registry = scene.findService<RenderRegistry>())
        registry->remove(item);
}

}  // namespace eng
