/*
 * Turns what a node draws, and what a UI document paints, into screen boxes that tests can
 * compare. On the world side, mesh vertices and text corners go through the node's world matrix
 * and then the camera, giving a box per part that can be merged into one. On the UI side, the
 * document is laid out for the given screen size before its element tree is walked. Both sides
 * need the same screen size for their boxes to be comparable.
 */
#include "game/ScreenFootprint.h"

#include <string>

#include "engine/render/Font.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderLibrary.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Label.h"
#include "engine/ui/UILayout.h"

namespace game {
namespace {

// The world text's layout as the renderer does it, to the size of a glyph box: a line `size` high,
// centred vertically on the node, aligned about the node's x = 0.
void addText(eng::TextMesh& text, const eng::Camera& camera, eng::Vec2 screen, ScreenBox& box) {
    static eng::Font font(std::string(COREBREAKER_CONTENT_DIR) + "/fonts");
    constexpr int kPixels = 64;
    eng::Vec2 measured = font.measure(text.text, kPixels, text.bold);
    // Measured in pixels, then scaled so that one line is `text.size` units high: with a line
    // height of 80 and a size of 0.4, a 200 pixel text is 1 unit wide before its outline.
    float unitsPerPixel = text.size / font.lineHeight(kPixels, text.bold);
    float width = measured.x * unitsPerPixel + 2.0f * text.outlineWidth;
    float height = measured.y * unitsPerPixel + 2.0f * text.outlineWidth;
    float left = text.alignment == eng::TextAlign::Left    ? 0.0f
                 : text.alignment == eng::TextAlign::Right ? -width
                                                           : -0.5f * width;
    const glm::mat4& toWorld = text.node().localToWorld();
    // All four corners are projected because rotation or perspective can make any of them the
    // outermost.
    for (eng::Vec2 corner : {eng::Vec2(left, -0.5f * height), eng::Vec2(left + width, -0.5f * height),
                             eng::Vec2(left, 0.5f * height), eng::Vec2(left + width, 0.5f * height)}) {
        eng::Vec3 seen =
            camera.worldToScreenPoint(eng::Vec3(toWorld * eng::Vec4(corner, 0.0f, 1.0f)), screen);
        // Once set, the flag stays set. The point is still added, so the box of a flagged part is
        // no reliable extent.
        box.behindCamera = box.behindCamera || seen.z <= 0.0f;
        box.add(eng::Vec2(seen));
    }
}

void addMesh(eng::MeshRenderer& renderer, const eng::Camera& camera, eng::Vec2 screen, ScreenBox& box) {
    const eng::MeshData& mesh = eng::RenderLibrary::shared().mesh(renderer.meshId());
    const glm::mat4& toWorld = renderer.node().localToWorld();
    // Going through the vertices keeps the box tight for a rotated mesh; a mesh without vertices
    // leaves it empty.
    for (const eng::MeshVertex& vertex : mesh.vertices) {
        eng::Vec3 seen =
            camera.worldToScreenPoint(eng::Vec3(toWorld * eng::Vec4(vertex.position, 1.0f)), screen);
        box.behindCamera = box.behindCamera || seen.z <= 0.0f;
        box.add(eng::Vec2(seen));
    }
}

bool paints(const eng::Element& element) {
    if (!element.backgroundImage().empty() || element.backgroundColor().a > 0.0f)
        return true;
    const auto* label = dynamic_cast<const eng::Label*>(&element);
    return label && !label->text().empty();
}

void collectPainted(const eng::Element& element, std::vector<OverlayPart>& out) {
    // Returning here leaves out the whole subtree, while an element that merely paints nothing
    // still has its children visited.
    if (!element.shownOnScreen())
        return;
    if (paints(element)) {
        OverlayPart& part = out.emplace_back();
        part.name = element.name();
        part.box.add(element.screenRect().min);
        part.box.add(element.screenRect().max);
    }
    for (size_t i = 0; i < element.childCount(); ++i)
        collectPainted(element.child(i), out);
}

}  // namespace

std::vector<OverlayPart> paintedOverlay(eng::Element& root, eng::Vec2 screen) {
    // Layout comes first because the walk reads the rectangles it sets; `root` keeps this layout
    // afterwards.
    eng::UILayout(screen).apply(root);
    std::vector<OverlayPart> painted;
    collectPainted(root, painted);
    return painted;
}

std::ostream& operator<<(std::ostream& out, const ScreenBox& box) {
    return out << "(" << box.min.x << ", " << box.min.y << ")-(" << box.max.x << ", " << box.max.y << ")";
}

std::vector<ScreenBox> partFootprints(const eng::Node& root, const eng::Camera& camera, eng::Vec2 screen) {
    std::vector<ScreenBox> parts;
    std::vector<eng::MeshRenderer*> meshes;
    root.getComponentsInChildren(meshes);
    for (eng::MeshRenderer* mesh : meshes)
        if (mesh->enabled())
            addMesh(*mesh, camera, screen, parts.emplace_back());
    std::vector<eng::TextMesh*> texts;
    root.getComponentsInChildren(texts);
    // An empty text draws no glyphs, yet `addText` would still add four corners for it.
    for (eng::TextMesh* text : texts)
        if (text->enabled() && !text->text.empty())
            addText(*text, camera, screen, parts.emplace_back());
    return parts;
}

ScreenBox screenFootprint(const eng::Node& root, const eng::Camera& camera, eng::Vec2 screen) {
    ScreenBox whole;
    for (const ScreenBox& part : partFootprints(root, camera, screen)) {
        // An empty box holds min 1e9 and max -1e9, so merging it would stretch the whole across
        // that range.
        if (part.empty())
            continue;
        whole.add(part.min);
        whole.add(part.max);
        whole.behindCamera = whole.behindCamera || part.behindCamera;
    }
    return whole;
}

const std::vector<eng::Vec2>& phoneScreens() {
    static const std::vector<eng::Vec2> screens{
        {360, 640}, {540, 960}, {1080, 2400}, {768, 1024}, {960, 540}};
    return screens;
}

}  // namespace game
