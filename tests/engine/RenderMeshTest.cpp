/*
 * Checks the meshes that MeshBuilder makes from a MeshDesc, and the ids RenderLibrary hands out
 * for them. Small helpers build descriptions, and meshCases() pairs them with triangle counts
 * worked out by hand. That one table feeds both the count test and the test of winding, normals
 * and bounding radius, so a shape added there gets both checks. The remaining tests cover size
 * under a bevel, refused descriptions and the sharing of equal ones.
 */
#include <gtest/gtest.h>

#include "engine/render/MeshBuilder.h"
#include "engine/render/RenderLibrary.h"

namespace eng {
namespace {

MeshDesc desc(std::string kind) {
    MeshDesc d;
    d.kind = std::move(kind);
    return d;
}

MeshDesc bevelled(std::string kind, float bevel) {
    MeshDesc d = desc(std::move(kind));
    d.bevel = bevel;
    return d;
}

MeshDesc frustum(std::string kind, float top, float bottom) {
    MeshDesc d = desc(std::move(kind));
    d.topRadius = top;
    d.bottomRadius = bottom;
    return d;
}

MeshDesc round(std::string kind, int segments) {
    MeshDesc d = desc(std::move(kind));
    d.segments = segments;
    return d;
}

struct MeshCase {
    const char* name;
    MeshDesc desc;
    int triangles;
};

// Caps are fans (n - 2 triangles), every flat side or bevel facet is two.
std::vector<MeshCase> meshCases() {
    // A bevel adds a two-triangle facet along the top and bottom edge of each side: 6 * 2 * 2 = 24
    // for the hexagon. A zero radius removes one cap and turns each side into a single triangle,
    // hence 3 + 5. The 8-segment sphere has 4 bands of 8 quads, 64 triangles, less one per segment
    // at both poles, which leaves 48.
    return {
        {"hexPrism", desc("hexPrism"), 4 + 4 + 12},
        {"hexPrism bevelled", bevelled("hexPrism", 0.05f), 4 + 4 + 12 + 24},
        {"pentaPrism", desc("pentaPrism"), 3 + 3 + 10},
        {"pentaPrism bevelled", bevelled("pentaPrism", 0.05f), 3 + 3 + 10 + 20},
        {"hexFrustum", frustum("hexFrustum", 0.5f, 0.3f), 4 + 4 + 12},
        {"pentaFrustum pointed", frustum("pentaFrustum", 0.0f, 0.4f), 3 + 5},
        {"box", desc("box"), 12},
        {"cylinder", round("cylinder", 8), 6 + 6 + 16},
        {"cone", round("cone", 8), 8 + 6},
        {"sphere", round("sphere", 8), 8 * 2 * 4 - 2 * 8},
        {"capsule",
         [] {
             // The narrower radius leaves a straight wall between the half-spheres, and its 8
             // sides add the 16 triangles on top of the sphere's count.
             MeshDesc d = round("capsule", 8);
             d.radius = 0.25f;
             return d;
         }(),
         8 * 2 * 4 - 2 * 8 + 16},
        {"quad", desc("quad"), 2},
    };
}

TEST(RenderMeshTest, TriangleCountsPerKind) {
    for (const MeshCase& c : meshCases()) {
        std::string error;
        MeshData mesh = MeshBuilder::build(c.desc, &error);
        EXPECT_EQ(error, "") << c.name;
        EXPECT_EQ(mesh.triangleCount(), c.triangles) << c.name;
    }
}

TEST(RenderMeshTest, TrianglesAndNormalsFaceOutwards) {
    for (const MeshCase& c : meshCases()) {
        MeshData mesh = MeshBuilder::build(c.desc);
        ASSERT_FALSE(mesh.indices.empty()) << c.name;
        // The cross product follows the winding order, so a triangle listed the wrong way round
        // gives a face normal pointing inwards. The centroid can stand for the outward direction
        // only because these solids are convex and centred on the origin; a shape built off-centre
        // would need another reference.
        for (size_t i = 0; i < mesh.indices.size(); i += 3) {
            const MeshVertex& a = mesh.vertices[mesh.indices[i]];
            const MeshVertex& b = mesh.vertices[mesh.indices[i + 1]];
            const MeshVertex& v = mesh.vertices[mesh.indices[i + 2]];
            Vec3 face = glm::normalize(glm::cross(b.position - a.position, v.position - a.position));
            Vec3 centroid = (a.position + b.position + v.position) / 3.0f;
            // The quad has no inside: its front is -z, towards a camera looking along +z.
            Vec3 outwards = c.desc.kind == "quad" ? Vec3(0, 0, -1) : centroid;
            EXPECT_GT(glm::dot(face, outwards), 0.0f) << c.name << " triangle " << i / 3;
            for (const MeshVertex* corner : {&a, &b, &v}) {
                EXPECT_NEAR(glm::length(corner->normal), 1.0f, 1e-4f) << c.name;
                // Only the same side is asked for, not equality, because smooth normals on round
                // shapes lean away from the flat face.
                EXPECT_GT(glm::dot(corner->normal, face), 0.0f) << c.name << " triangle " << i / 3;
            }
        }
        float farthest = 0.0f;
        for (const MeshVertex& v : mesh.vertices)
            farthest = std::max(farthest, glm::length(v.position));
        // The radius is measured from the origin to the farthest vertex, not from the centre of a
        // bounding box.
        EXPECT_FLOAT_EQ(mesh.boundingRadius, farthest) << c.name;
    }
}

TEST(RenderMeshTest, PrismKeepsItsSizeUnderTheBevel) {
    MeshDesc d = bevelled("hexPrism", 0.1f);
    d.height = 2.0f;
    MeshData mesh = MeshBuilder::build(d);
    float top = -1e9f, bottom = 1e9f, widest = 0.0f;
    for (const MeshVertex& v : mesh.vertices) {
        top = std::max(top, v.position.y);
        bottom = std::min(bottom, v.position.y);
        widest = std::max(widest, glm::length(Vec2(v.position.x, v.position.z)));
    }
    // A height of 2 centred on the origin spans -1 to 1. The bevel has to cut into the prism, so
    // neither these ends nor the 0.5 corner radius may shrink or grow.
    EXPECT_FLOAT_EQ(top, 1.0f);
    EXPECT_FLOAT_EQ(bottom, -1.0f);
    EXPECT_NEAR(widest, 0.5f, 1e-5f);
}

TEST(RenderMeshTest, DescriptionsThatMakeNoShapeAreRefused) {
    // A bevel of 0.6 is more than the 0.5 radius it would have to be cut from.
    MeshDesc tooMuchBevel = bevelled("hexPrism", 0.6f);
    MeshDesc flat = desc("cylinder");
    flat.height = 0.0f;
    MeshDesc shortCapsule = desc("capsule");
    shortCapsule.height = 0.5f;  // shorter than its two half-spheres
    for (const MeshDesc& d : {desc("torus"), tooMuchBevel, flat, shortCapsule}) {
        std::string error;
        MeshData mesh = MeshBuilder::build(d, &error);
        EXPECT_TRUE(mesh.indices.empty()) << d.kind;
        // The message must contain the kind, so that a bad description can be found from the error
        // alone.
        EXPECT_NE(error.find(d.kind), std::string::npos) << error;
    }
}

TEST(RenderMeshTest, EqualDescriptionsShareOneMesh) {
    RenderLibrary& library = RenderLibrary::shared();
    MeshDesc a = bevelled("pentaPrism", 0.04f);
    MeshDesc b = a;
    MeshDesc c = a;
    c.height = 1.5f;
    // The library is shared by the whole process and may already hold meshes, so ids are compared
    // with one another and never with fixed numbers.
    EXPECT_EQ(library.meshId(a), library.meshId(b));
    EXPECT_NE(library.meshId(a), library.meshId(c));
    EXPECT_EQ(library.mesh(library.meshId(a)).triangleCount(), 3 + 3 + 10 + 20);
}

}  // namespace
}  // namespace eng
