/*
 * Builds each primitive shape through a parameter table and checks its geometry: winding, stored
 * normals, size, colour and watertightness. One table row drives two parameterised tests, and its
 * make function bakes a placement into the vertices, so the same row serves both plain and
 * transformed checks. Two further tests cover what the table leaves out: ground built from a
 * height function, and several shapes chained into one mesh, with segment limits and refused
 * input.
 */
#include "engine/render/mesh_builder.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <utility>

#include "engine/core/debug.h"

namespace engine {
namespace {

struct ShapeCase {
    std::string name;
    std::function<std::shared_ptr<Mesh>(const Matrix4x4&)> make;
    Vector3 size;  // the bounds' size before placing
    // False ends the size test before its edge check: an open sheet has border edges that no
    // second triangle runs back along.
    bool closed;
    friend void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }
};

const Color kTint = ColorFromBytes(250, 120, 30);

// Sizes follow from the arguments: radius 0.5 and height 2 give 1 x 2 x 1. Segment counts
// divisible by four allow ring vertices at both ends of x and z; with 6 segments one axis would
// span only about 1.73 radii and miss the size tolerance.
const ShapeCase kShapes[] = {
    {"Box",
     [](const Matrix4x4& m) {
         return MeshBuilder().AddBox({2.f, 1.f, 3.f}, kTint, m).Build();
     },
     {2.f, 1.f, 3.f},
     true},
    {"Cylinder",
     [](const Matrix4x4& m) { return MeshBuilder().AddCylinder(0.5f, 2.f, 16, kTint, m).Build(); },
     {1.f, 2.f, 1.f},
     true},
    {"Cone",
     [](const Matrix4x4& m) { return MeshBuilder().AddCone(1.f, 3.f, 8, kTint, m).Build(); },
     {2.f, 3.f, 2.f},
     true},
    {"Sphere",
     [](const Matrix4x4& m) { return MeshBuilder().AddSphere(1.5f, 2, kTint, m).Build(); },
     {3.f, 3.f, 3.f},
     true},
    {"Plane",
     [](const Matrix4x4& m) { return MeshBuilder().AddPlane(4.f, 2.f, kTint, m).Build(); },
     {4.f, 0.f, 2.f},
     false},
};

class ShapeTest : public ::testing::TestWithParam<ShapeCase> {};

// Every face's stored normal is the winding's (b - a) x (c - a) and points away from the
// shape's centre, so back-face culling keeps exactly the outside. Checked plain and under a
// mirroring, turning, moving placement.
TEST_P(ShapeTest, FacesPointOutwardAndWindClockwiseFromOutside) {
    const ShapeCase& c = GetParam();
    // The negative x scale turns triangles inside out, so a builder that only multiplied the
    // positions by the matrix would fail here.
    for (const Matrix4x4& place :
         {Matrix4x4(1.f), MeshBuilder::Place({5.f, -2.f, 1.f}, {30.f, 45.f, 10.f}, {-1.f, 2.f, 1.f})}) {
        auto mesh = c.make(place);
        // With w = 1 the origin picks up the translation, so the placed shape's centre is (5, -2,
        // 1). This relies on shapes being built around the origin.
        Vector3 centre(place * Vector4(0.f, 0.f, 0.f, 1.f));
        const auto& v = mesh->vertices();
        const auto& n = mesh->normals();
        auto tris = mesh->triangles();
        ASSERT_FALSE(tris.empty());
        ASSERT_EQ(n.size(), v.size());
        for (size_t i = 0; i < tris.size(); i += 3) {
            Vector3 a = v[tris[i]], b = v[tris[i + 1]], d = v[tris[i + 2]];
            Vector3 winding = Normalized(glm::cross(b - a, d - a));
            EXPECT_NEAR(glm::dot(winding, n[tris[i]]), 1.f, 1e-3f) << c.name << " face " << i / 3;
            Vector3 out = (a + b + d) / 3.f - centre;
            // The plane contains its own centre, so out lies within the surface and the dot
            // product is about zero. Only the normal's agreement with the winding is checked for
            // it.
            if (c.name != "Plane") {
                EXPECT_GT(glm::dot(winding, out), 0.f) << c.name << " face " << i / 3;
            }
        }
    }
}

TEST_P(ShapeTest, SizeColourAndClosedSurface) {
    const ShapeCase& c = GetParam();
    auto mesh = c.make(Matrix4x4(1.f));
    Vector3 size = mesh->bounds().Size();
    EXPECT_NEAR(size.x, c.size.x, 0.05f) << c.name;
    EXPECT_NEAR(size.y, c.size.y, 0.05f) << c.name;
    EXPECT_NEAR(size.z, c.size.z, 0.05f) << c.name;
    ASSERT_EQ(mesh->colors().size(), mesh->vertices().size());
    for (const Color& col : mesh->colors()) EXPECT_EQ(col, kTint);
    ASSERT_EQ(mesh->uv().size(), mesh->vertices().size());
    if (!c.closed) return;
    // A closed surface uses every edge once in each direction; a gap or a flipped face breaks it.
    auto key = [](const Vector3& p) {
        // Corners are matched by position because triangles do not share vertices, so indices
        // would never pair up. Rounding to a thousandth lets copies with small float differences
        // get the same key.
        return std::make_tuple(std::lround(p.x * 1000.f), std::lround(p.y * 1000.f),
                               std::lround(p.z * 1000.f));
    };
    std::map<std::pair<decltype(key(Vector3())), decltype(key(Vector3()))>, int> edges;
    const auto& v = mesh->vertices();
    auto tris = mesh->triangles();
    // The modulo closes the triangle: its directed edges are 0-1, 1-2 and 2-0.
    for (size_t i = 0; i < tris.size(); i += 3)
        for (int e = 0; e < 3; ++e) ++edges[{key(v[tris[i + e]]), key(v[tris[i + (e + 1) % 3]])}];
    for (const auto& [edge, count] : edges) {
        // A count of 2 means two faces run along the edge the same way, as when one of two
        // neighbours is flipped.
        EXPECT_EQ(count, 1) << c.name;
        EXPECT_EQ(edges.count({edge.second, edge.first}), 1u) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ShapeTest, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return info.param.name; });

TEST(MeshBuilderTest, GroundFollowsHeightsWithUvOverTheArea) {
    auto height = [](float x, float z) { return 0.25f * x + 0.5f * z; };
    auto mesh = MeshBuilder()
                    .AddGround(8.f, 4.f, 4, 2, height, Colors::green,
                               [](const Vector3& p) { return p.x < 0.f ? Colors::yellow : Colors::green; })
                    .Build("Ground");
    // 4 x 2 cells, two triangles each and three unshared vertices per triangle make 48.
    EXPECT_EQ(mesh->vertexCount(), 4 * 2 * 2 * 3);
    const auto& v = mesh->vertices();
    for (size_t i = 0; i < v.size(); ++i) {
        EXPECT_NEAR(v[i].y, height(v[i].x, v[i].z), 1e-5f);
        // The area is centred on the origin, so x from -4 to 4 maps to u from 0 to 1; x = 2 gives
        // 0.75.
        EXPECT_NEAR(mesh->uv()[i].x, (v[i].x + 4.f) / 8.f, 1e-5f);
        EXPECT_NEAR(mesh->uv()[i].y, (v[i].z + 2.f) / 4.f, 1e-5f);
        EXPECT_GT(mesh->normals()[i].y, 0.f);
    }
    // Colours are per triangle, by its centre.
    auto tris = mesh->triangles();
    // Cell borders fall on x = 0, so no triangle straddles it. One with corners at -2, 0 and 0 has
    // its centre at -0.67 and must be yellow, even though two of its corners would pick green on
    // their own.
    for (size_t i = 0; i < tris.size(); i += 3) {
        float cx = (v[tris[i]].x + v[tris[i + 1]].x + v[tris[i + 2]].x) / 3.f;
        EXPECT_EQ(mesh->colors()[tris[i]], cx < 0.f ? Colors::yellow : Colors::green);
    }
}

TEST(MeshBuilderTest, CombinedShapesKeepTheirPlacesAndCountsAreClamped) {
    MeshBuilder tree;
    tree.AddCylinder(0.2f, 1.f, 6, Colors::gray, MeshBuilder::Place({0.f, 0.5f, 0.f}))
        .AddCone(1.f, 2.f, 1000, Colors::green, MeshBuilder::Place({0.f, 2.f, 0.f}));
    auto mesh = tree.Build("Tree");
    // The trunk is 1 high around y = 0.5 and spans 0 to 1; the crown is 2 high around y = 2 and
    // spans 1 to 3.
    EXPECT_NEAR(mesh->bounds().Min().y, 0.f, 1e-5f);
    EXPECT_NEAR(mesh->bounds().Max().y, 3.f, 1e-5f);
    // The cone's segments were clamped to the maximum: 6 * 4 for the trunk, max * 2 for the crown.
    EXPECT_EQ(mesh->vertexCount(), (6 * 4 + MeshBuilder::kMaxSegments * 2) * 3);
    // Zero segments are raised to the minimum. Each segment costs four triangles: two for the side
    // and one in each cap.
    EXPECT_EQ(MeshBuilder::Cylinder(1.f, 1.f, 0)->vertexCount(), MeshBuilder::kMinSegments * 4 * 3);

    // Bad ground sizes are refused, logged, and add nothing.
    LogCapture log;
    MeshBuilder b;
    b.AddGround(0.f, 4.f, 2, 2, nullptr, Colors::white);
    EXPECT_EQ(b.VertexCount(), 0);
    EXPECT_TRUE(log.ContainsSubstring("AddGround"));
    // Degenerate shapes (zero radius) draw nothing rather than NaN normals.
    EXPECT_EQ(MeshBuilder().AddSphere(0.f, 1, Colors::white).VertexCount(), 0);
}

}  // namespace
}  // namespace engine
