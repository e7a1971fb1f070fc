/*
 * Turns a mesh description into vertices and triangles. build() resolves the radii and the segment
 * count, then calls the shape function for the kind, which checks its sizes before writing into a
 * ShapeWriter. Shape functions return an empty string on success or the reason for refusing, and a
 * refusal gives an empty mesh. Flat faces get vertices of their own, which keeps edges hard, while
 * smooth bands share vertices between neighbouring triangles. ShapeWriter::triangle settles the
 * winding from the vertex normals, so those must point outwards before a triangle is added.
 * finish() has to follow the last vertex.
 */
#include "engine/render/MeshBuilder.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// Collects vertices and triangles. Every shape here is convex and centred on the origin, so a face's
// outside is the side its centroid lies on; triangles are turned to match.
class ShapeWriter {
  public:
    MeshData mesh;

    // Vertices are never merged. The normal may have any length except zero, as it is normalised
    // here.
    uint32_t vertex(const Vec3& position, const Vec3& normal, const Vec2& uv) {
        mesh.vertices.push_back({position, glm::normalize(normal), uv});
        return static_cast<uint32_t>(mesh.vertices.size() - 1);
    }

    void triangle(uint32_t a, uint32_t b, uint32_t c) {
        const Vec3& pa = mesh.vertices[a].position;
        const Vec3& pb = mesh.vertices[b].position;
        const Vec3& pc = mesh.vertices[c].position;
        Vec3 facing = glm::cross(pb - pa, pc - pa);
        // Drops triangles without area, such as those of a smooth band whose one ring has shrunk
        // to a pole.
        if (glm::length(facing) < 1e-12f)
            return;
        Vec3 reference = mesh.vertices[a].normal + mesh.vertices[b].normal + mesh.vertices[c].normal;
        // The edge cross product must point the same way as the summed normals; otherwise swapping
        // two corners reverses the winding.
        if (glm::dot(facing, reference) < 0.0f)
            std::swap(b, c);
        mesh.indices.insert(mesh.indices.end(), {a, b, c});
    }

    // A flat convex polygon, its corners in order around it; the normal is taken from its plane.
    void flatPolygon(const std::vector<Vec3>& corners, const std::vector<Vec2>& uvs) {
        // Needs one uv per corner. Polygons with too few corners or no area are left out silently.
        if (corners.size() < 3)
            return;
        Vec3 centroid(0.0f);
        for (const Vec3& c : corners)
            centroid += c;
        centroid /= static_cast<float>(corners.size());
        Vec3 normal = newellNormal(corners);
        if (glm::length(normal) < 1e-12f)
            return;
        // The centroid seen from the origin points outwards, so a normal against it is flipped. A
        // face through the origin has no such side, which is why quad() does not come this way.
        if (glm::dot(normal, centroid) < 0.0f)
            normal = -normal;
        uint32_t first = static_cast<uint32_t>(mesh.vertices.size());
        for (size_t i = 0; i < corners.size(); ++i)
            vertex(corners[i], normal, uvs[i]);
        // A fan around the first corner, right for convex polygons: a hexagon gives (0,1,2),
        // (0,2,3), (0,3,4) and (0,4,5).
        for (uint32_t i = 1; i + 1 < corners.size(); ++i)
            triangle(first, first + i, first + i + 1);
    }

    // The radius is measured from the origin: a box of size (2, 2, 1) gets at least 1.5.
    void finish() {
        for (const MeshVertex& v : mesh.vertices)
            mesh.boundingRadius = std::max(mesh.boundingRadius, glm::length(v.position));
    }

  private:
    // Sums over all edges, including the closing one, so collinear corners do no harm. The length
    // is twice the polygon's area, not 1; vertex() normalises it.
    static Vec3 newellNormal(const std::vector<Vec3>& corners) {
        Vec3 n(0.0f);
        for (size_t i = 0; i < corners.size(); ++i) {
            const Vec3& a = corners[i];
            const Vec3& b = corners[(i + 1) % corners.size()];
            n.x += (a.y - b.y) * (a.z + b.z);
            n.y += (a.z - b.z) * (a.x + b.x);
            n.z += (a.x - b.x) * (a.y + b.y);
        }
        return n;
    }
};

// A corner of a ring of `sides` about y; the first corner points along +z.
Vec3 ringPoint(int i, int sides, float radius, float y) {
    // i may equal sides: that is a full turn back to +z, which the bands use to close.
    float angle = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(sides);
    return {radius * std::sin(angle), y, radius * std::cos(angle)};
}

// Maps -radius..radius to 0..1: with radius 2, x = 1 gives 0.75. A prism passes its larger radius
// for both caps, so the texture has the same scale on each.
Vec2 capUv(const Vec3& p, float radius) {
    return {p.x / (2.0f * radius) + 0.5f, p.z / (2.0f * radius) + 0.5f};
}

struct Ring {
    float radius;
    float y;
};

void cap(ShapeWriter& w, const Ring& ring, int sides, float uvRadius) {
    // A ring that is a point, such as a pyramid's tip, needs no cap.
    if (ring.radius <= 1e-6f)
        return;
    std::vector<Vec3> corners;
    std::vector<Vec2> uvs;
    for (int i = 0; i < sides; ++i) {
        corners.push_back(ringPoint(i, sides, ring.radius, ring.y));
        uvs.push_back(capUv(corners.back(), uvRadius));
    }
    w.flatPolygon(corners, uvs);
}

// Faceted band between two rings (prisms, frusta, bevels): every side is its own flat quad, so each edge
// catches the light.
void facetedBand(ShapeWriter& w, const Ring& upper, const Ring& lower, int sides, float vUpper,
                 float vLower) {
    if (std::abs(upper.radius - lower.radius) < 1e-6f && std::abs(upper.y - lower.y) < 1e-6f)
        return;
    for (int i = 0; i < sides; ++i) {
        float u0 = static_cast<float>(i) / static_cast<float>(sides);
        float u1 = static_cast<float>(i + 1) / static_cast<float>(sides);
        std::vector<Vec3> corners = {
            ringPoint(i, sides, upper.radius, upper.y), ringPoint(i + 1, sides, upper.radius, upper.y),
            ringPoint(i + 1, sides, lower.radius, lower.y), ringPoint(i, sides, lower.radius, lower.y)};
        std::vector<Vec2> uvs = {{u0, vUpper}, {u1, vUpper}, {u1, vLower}, {u0, vLower}};
        if (upper.radius <= 1e-6f || lower.radius <= 1e-6f) {
            // One ring is a point: the quad is a triangle.
            size_t drop = upper.radius <= 1e-6f ? 1 : 2;
            // Corners 0 and 1 coincide at an upper point, 2 and 3 at a lower one. The same entry
            // leaves both lists to keep corners and uvs in step.
            corners.erase(corners.begin() + static_cast<long>(drop));
            uvs.erase(uvs.begin() + static_cast<long>(drop));
        }
        w.flatPolygon(corners, uvs);
    }
}

// Smooth band between two rings with per-vertex normals (cylinders, spheres, capsules).
void smoothBand(ShapeWriter& w, const Ring& upper, const Vec2& upperNormal, const Ring& lower,
                const Vec2& lowerNormal, int segments, float vUpper, float vLower) {
    // Normals are given in the (radial, y) plane.
    uint32_t first = static_cast<uint32_t>(w.mesh.vertices.size());
    // Runs one column past the last segment: it repeats the first position with u = 1, so the
    // texture does not run backwards across the seam. 24 segments make 50 vertices.
    for (int i = 0; i <= segments; ++i) {
        float u = static_cast<float>(i) / static_cast<float>(segments);
        Vec3 radial = ringPoint(i, segments, 1.0f, 0.0f);
        Vec3 pu = radial * upper.radius + Vec3(0.0f, upper.y, 0.0f);
        Vec3 pl = radial * lower.radius + Vec3(0.0f, lower.y, 0.0f);
        w.vertex(pu, radial * upperNormal.x + Vec3(0.0f, upperNormal.y, 0.0f), {u, vUpper});
        w.vertex(pl, radial * lowerNormal.x + Vec3(0.0f, lowerNormal.y, 0.0f), {u, vLower});
    }
    for (int i = 0; i < segments; ++i) {
        // Each column wrote its upper vertex and then its lower one, so a and a + 1 are this
        // column and a + 2 and a + 3 the next.
        uint32_t a = first + 2 * static_cast<uint32_t>(i);
        w.triangle(a, a + 2, a + 1);
        w.triangle(a + 1, a + 2, a + 3);
    }
}

std::string polygonPrism(ShapeWriter& w, int sides, float top, float bottom, float height, float bevel) {
    // One radius may be zero, which makes a pyramid, but not both.
    if (top < 0.0f || bottom < 0.0f || top + bottom <= 0.0f || height <= 0.0f)
        return "radii and height must be positive";
    // A zero radius is replaced by the other one, so a pyramid's tip does not rule out a bevel at
    // its base.
    float smaller = std::min(top > 0.0f ? top : bottom, bottom > 0.0f ? bottom : top);
    if (bevel < 0.0f || bevel >= height * 0.5f || bevel >= smaller)
        return "bevel must be smaller than the radius and half the height";
    float half = height * 0.5f;
    // Radius of the unbevelled side at height y. With top 1, bottom 2 and height 2, y = 0.9 gives
    // 1.05.
    auto radiusAt = [&](float y) { return bottom + (top - bottom) * (y + half) / height; };
    std::vector<Ring> rings;
    if (bevel > 0.0f) {
        // Rings run from top to bottom. With those sizes and bevel 0.1 they are (0.9, 1), (1.05,
        // 0.9), (1.95, -0.9) and (1.9, -1) as radius and y. An end of radius zero stays a point.
        rings = {{top > 0.0f ? top - bevel : 0.0f, half},
                 {radiusAt(half - bevel), half - bevel},
                 {radiusAt(-half + bevel), -half + bevel},
                 {bottom > 0.0f ? bottom - bevel : 0.0f, -half}};
    } else {
        rings = {{top, half}, {bottom, -half}};
    }
    float uvRadius = std::max(top, bottom);
    cap(w, rings.front(), sides, uvRadius);
    // v is the height above the base as a share of the whole, so it runs on unbroken across the
    // bevels.
    for (size_t k = 0; k + 1 < rings.size(); ++k)
        facetedBand(w, rings[k], rings[k + 1], sides, (rings[k].y + half) / height,
                    (rings[k + 1].y + half) / height);
    cap(w, rings.back(), sides, uvRadius);
    return {};
}

std::string box(ShapeWriter& w, const Vec3& size) {
    if (size.x <= 0.0f || size.y <= 0.0f || size.z <= 0.0f)
        return "size must be positive";
    Vec3 h = size * 0.5f;
    // Every face shows the whole texture. On the four sides u runs left to right seen from outside
    // and v runs up.
    const std::vector<Vec2> uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Each face: its four corners in order around it.
    w.flatPolygon({{h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z}}, uvs);
    w.flatPolygon({{-h.x, -h.y, h.z}, {-h.x, -h.y, -h.z}, {-h.x, h.y, -h.z}, {-h.x, h.y, h.z}}, uvs);
    // On the top and bottom faces u follows +x; v follows +z on top and -z below.
    w.flatPolygon({{-h.x, h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z}}, uvs);
    w.flatPolygon({{-h.x, -h.y, h.z}, {h.x, -h.y, h.z}, {h.x, -h.y, -h.z}, {-h.x, -h.y, -h.z}}, uvs);
    w.flatPolygon({{h.x, -h.y, h.z}, {-h.x, -h.y, h.z}, {-h.x, h.y, h.z}, {h.x, h.y, h.z}}, uvs);
    w.flatPolygon({{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z}}, uvs);
    return {};
}

std::string cylinder(ShapeWriter& w, float radius, float height, int segments) {
    if (radius <= 0.0f || height <= 0.0f)
        return "radius and height must be positive";
    Ring top{radius, height * 0.5f};
    Ring bottom{radius, -height * 0.5f};
    cap(w, top, segments, radius);
    // The side's normals are purely radial and the caps' vertical; separate vertices at the rim
    // keep that edge sharp.
    smoothBand(w, top, {1.0f, 0.0f}, bottom, {1.0f, 0.0f}, segments, 1.0f, 0.0f);
    cap(w, bottom, segments, radius);
    return {};
}

std::string cone(ShapeWriter& w, float radius, float height, int segments) {
    if (radius <= 0.0f || height <= 0.0f)
        return "radius and height must be positive";
    float half = height * 0.5f;
    // Perpendicular to the side line (radius, -height): radius 3 and height 4 give (0.8, 0.6).
    Vec2 slope = glm::normalize(Vec2(height, radius));  // side normal in the (radial, y) plane
    uint32_t first = static_cast<uint32_t>(w.mesh.vertices.size());
    for (int i = 0; i <= segments; ++i) {
        float u = static_cast<float>(i) / static_cast<float>(segments);
        Vec3 radial = ringPoint(i, segments, 1.0f, 0.0f);
        // The tip has no single normal, so it is repeated per segment with a normal aimed at the
        // segment's middle: (2i + 1) / (2 * segments) is (i + 0.5) / segments.
        Vec3 tipRadial = ringPoint(2 * i + 1, 2 * segments, 1.0f, 0.0f);
        w.vertex(radial * radius - Vec3(0.0f, half, 0.0f), radial * slope.x + Vec3(0.0f, slope.y, 0.0f),
                 {u, 0.0f});
        w.vertex({0.0f, half, 0.0f}, tipRadial * slope.x + Vec3(0.0f, slope.y, 0.0f), {u, 1.0f});
    }
    for (int i = 0; i < segments; ++i) {
        uint32_t a = first + 2 * static_cast<uint32_t>(i);
        // One triangle per segment: base corner, tip, next base corner.
        w.triangle(a, a + 1, a + 2);
    }
    cap(w, {radius, -half}, segments, radius);
    return {};
}

// Rows from the north pole to the south pole; `stretch` pulls the hemispheres apart (capsules).
void roundBody(ShapeWriter& w, float radius, float stretch, int segments, int rowsPerHalf) {
    std::vector<Ring> rings;
    std::vector<Vec2> normals;
    for (int half = 0; half < 2; ++half) {
        // Both halves include the equator, once raised and once lowered by stretch. The band
        // between those two rings is a capsule's straight side.
        for (int k = 0; k <= rowsPerHalf; ++k) {
            float phi = 0.5f * kPi *
                        (static_cast<float>(half) + static_cast<float>(k) / static_cast<float>(rowsPerHalf));
            float offset = half == 0 ? stretch : -stretch;
            // The poles get an exact zero radius: sin(pi) in floats is not quite zero.
            bool pole = (half == 0 && k == 0) || (half == 1 && k == rowsPerHalf);
            rings.push_back({pole ? 0.0f : radius * std::sin(phi), radius * std::cos(phi) + offset});
            normals.push_back({std::sin(phi), std::cos(phi)});
        }
    }
    float top = rings.front().y;
    float span = top - rings.back().y;
    for (size_t k = 0; k + 1 < rings.size(); ++k) {
        // Without stretch the two equator rings coincide, and the empty band between them is
        // skipped.
        if (std::abs(rings[k].y - rings[k + 1].y) < 1e-7f &&
            std::abs(rings[k].radius - rings[k + 1].radius) < 1e-7f)
            continue;
        // v falls from 1 at the top to 0 at the bottom in proportion to y, not to the angle.
        smoothBand(w, rings[k], normals[k], rings[k + 1], normals[k + 1], segments,
                   (rings[k].y - top) / span + 1.0f, (rings[k + 1].y - top) / span + 1.0f);
    }
}

std::string quad(ShapeWriter& w, const Vec3& size) {
    if (size.x <= 0.0f || size.y <= 0.0f)
        return "size must be positive";
    float hx = size.x * 0.5f;
    float hy = size.y * 0.5f;
    // The quad lies in the plane z = 0 and faces -z, towards a camera that looks along +z. Its
    // corners run the other way round, so triangle() swaps them. size.z is ignored.
    Vec3 n(0.0f, 0.0f, -1.0f);
    uint32_t a = w.vertex({-hx, -hy, 0.0f}, n, {0, 0});
    uint32_t b = w.vertex({hx, -hy, 0.0f}, n, {1, 0});
    uint32_t c = w.vertex({hx, hy, 0.0f}, n, {1, 1});
    uint32_t d = w.vertex({-hx, hy, 0.0f}, n, {0, 1});
    w.triangle(a, b, c);
    w.triangle(a, c, d);
    return {};
}

// A negative value means not given. Zero is kept, so a top radius of 0 makes a pyramid instead of
// falling back to the common radius.
float orDefault(float value, float fallback) {
    return value < 0.0f ? fallback : value;
}

}  // namespace

bool MeshBuilder::isKnownKind(const std::string& kind) {
    // Must list the same names as the branches in build().
    static const char* kinds[] = {"hexPrism", "pentaPrism", "hexFrustum", "pentaFrustum", "box",
                                  "cylinder", "cone",       "sphere",     "capsule",      "quad"};
    return std::find_if(std::begin(kinds), std::end(kinds), [&](const char* k) { return kind == k; }) !=
           std::end(kinds);
}

MeshData MeshBuilder::build(const MeshDesc& d, std::string* error) {
    ShapeWriter w;
    std::string problem;
    float top = orDefault(d.topRadius, d.radius);
    float bottom = orDefault(d.bottomRadius, d.radius);
    // Zero or less selects 24 segments, and 1 or 2 are raised to 3. Round bodies take a quarter of
    // this as rows per half, at least 2: 24 gives 6.
    int round = d.segments > 0 ? std::max(d.segments, 3) : 24;
    if (d.kind == "hexPrism" || d.kind == "hexFrustum")
        problem = polygonPrism(w, 6, top, bottom, d.height, d.bevel);
    else if (d.kind == "pentaPrism" || d.kind == "pentaFrustum")
        problem = polygonPrism(w, 5, top, bottom, d.height, d.bevel);
    else if (d.kind == "box")
        problem = box(w, d.size);
    else if (d.kind == "cylinder")
        problem = cylinder(w, d.radius, d.height, round);
    else if (d.kind == "cone")
        problem = cone(w, d.radius, d.height, round);
    else if (d.kind == "sphere") {
        if (d.radius <= 0.0f)
            problem = "radius must be positive";
        else
            roundBody(w, d.radius, 0.0f, round, std::max(round / 4, 2));
    } else if (d.kind == "capsule") {
        // The height includes both hemispheres. Radius 0.5 and height 2 give a stretch of 0.5; a
        // height of exactly twice the radius gives a sphere.
        if (d.radius <= 0.0f || d.height < 2.0f * d.radius)
            problem = "radius must be positive and height at least twice the radius";
        else
            roundBody(w, d.radius, d.height * 0.5f - d.radius, round, std::max(round / 4, 2));
    } else if (d.kind == "quad")
        problem = quad(w, d.size);
    else
        problem = "unknown mesh kind \"" + d.kind + "\"";
    if (!problem.empty()) {
        // error may be null and is left alone on success. A message reads like "box: size must be
        // positive".
        if (error)
            *error = d.kind + ": " + problem;
        return {};
    }
    w.finish();
    // A member is not moved out by a plain return, so std::move saves copying the arrays.
    return std::move(w.mesh);
}

}  // namespace eng
