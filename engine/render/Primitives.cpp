/*
 * Generates the built-in shapes as meshes with normals, texture coordinates and one submesh. Each
 * shape function fills a Builder from flat rectangles, surfaces of revolution or discs, then
 * Finish moves the lists into a new Mesh and computes its bounds. Callers of the Builder give
 * outward normals and need not care about vertex order, since Triangle settles the winding. Create
 * builds a new mesh on each call, while Shared builds one per type on first request and keeps it.
 */
#include "engine/render/Primitives.h"

#include <array>
#include <cmath>

namespace engine::primitives {

namespace {

// The three vertex lists grow together through Add, so one index names the same vertex in each.
// Finish moves them out, so a Builder serves for one mesh.
struct Builder {
    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;
    std::vector<Vec2> uv;
    std::vector<std::uint32_t> indices;

    std::uint32_t Add(Vec3 p, Vec3 n, Vec2 t) {
        vertices.push_back(p);
        normals.push_back(n);
        uv.push_back(t);
        return static_cast<std::uint32_t>(vertices.size() - 1);
    }

    // Winds the triangle clockwise seen from the side its vertex normals face; drops slivers.
    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const Vec3 face = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        // Tests the squared length of the cross product. This removes the collapsed triangles at
        // the poles of a sphere or capsule, where a whole ring shrinks to one point.
        if (glm::dot(face, face) < 1e-12f) return;
        // Swapping two corners reverses the winding when the face points against the sum of its
        // vertex normals.
        if (glm::dot(face, normals[a] + normals[b] + normals[c]) < 0) std::swap(b, c);
        indices.insert(indices.end(), {a, b, c});
    }

    // A rectangle around centre spanned by the half axes right and up, facing normal.
    void Rectangle(Vec3 centre, Vec3 right, Vec3 up, Vec3 normal, int divisions = 1) {
        // Offsetting by the vertices already present lets several pieces share one Builder.
        const auto first = static_cast<std::uint32_t>(vertices.size());
        const int n = divisions;
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) {
                // Divides by the number of divisions, so it has to be at least 1. A value of n
                // makes (n + 1) * (n + 1) vertices.
                const float u = static_cast<float>(i) / static_cast<float>(n);
                const float v = static_cast<float>(j) / static_cast<float>(n);
                // Maps 0..1 to -1..1 along each half axis: u = 0.25 lands at -0.5 * right.
                Add(centre + right * (u * 2 - 1) + up * (v * 2 - 1), normal, {u, v});
            }
        const auto row = static_cast<std::uint32_t>(n + 1);
        for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(n); ++j)
            for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(n); ++i) {
                // With 10 divisions a row holds 11 vertices, so cell i = 2, j = 1 has bl = first +
                // 13 and tl = first + 24.
                const std::uint32_t bl = first + j * row + i, br = bl + 1, tl = bl + row, tr = tl + 1;
                Triangle(bl, tl, tr);
                Triangle(bl, tr, br);
            }
    }

    // A surface of revolution around y through rings of (radius, height) with profile normals
    // (radial, vertical).
    struct Ring {
        float radius, y, normalRadial, normalY;
    };
    // Needs at least two rings, because v divides by their count less one. The first ring gets v =
    // 1 and the last v = 0.
    void Revolve(std::span<const Ring> rings, int segments) {
        const auto first = static_cast<std::uint32_t>(vertices.size());
        // The column at the seam is stored twice, at the same place but with u = 0 and u = 1, so
        // the texture does not run backwards across the last segment.
        const auto row = static_cast<std::uint32_t>(segments + 1);
        for (std::size_t r = 0; r < rings.size(); ++r) {
            const Ring& ring = rings[r];
            for (int s = 0; s <= segments; ++s) {
                const float phi = 2 * math::kPi * static_cast<float>(s) / static_cast<float>(segments);
                const float c = std::cos(phi), sn = std::sin(phi);
                Add({ring.radius * c, ring.y, ring.radius * sn},
                    math::Normalize({ring.normalRadial * c, ring.normalY, ring.normalRadial * sn}),
                    {static_cast<float>(s) / static_cast<float>(segments),
                     1.f - static_cast<float>(r) / static_cast<float>(rings.size() - 1)});
            }
        }
        for (std::uint32_t r = 0; r + 1 < rings.size(); ++r)
            for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
                // a and b lie on ring r, c and d below them in the list on ring r + 1; two
                // triangles fill the gap.
                const std::uint32_t a = first + r * row + s, b = a + 1, c = a + row, d = c + 1;
                Triangle(a, b, d);
                Triangle(a, d, c);
            }
    }

    void Disc(float y, float radius, float normalY, int segments) {
        // Discs bring their own vertices with vertical normals, so a cap meets the side in a hard
        // edge.
        const std::uint32_t centre = Add({0, y, 0}, {0, normalY, 0}, {0.5f, 0.5f});
        const auto first = static_cast<std::uint32_t>(vertices.size());
        for (int s = 0; s <= segments; ++s) {
            const float phi = 2 * math::kPi * static_cast<float>(s) / static_cast<float>(segments);
            Add({radius * std::cos(phi), y, radius * std::sin(phi)}, {0, normalY, 0},
                {0.5f + 0.5f * std::cos(phi), 0.5f + 0.5f * std::sin(phi)});
        }
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s)
            Triangle(centre, first + s, first + s + 1);
    }

    std::shared_ptr<Mesh> Finish(std::string_view name) {
        auto mesh = std::make_shared<Mesh>(std::string(name));
        mesh->SetVertices(std::move(vertices));
        mesh->SetNormals(std::move(normals));
        mesh->SetUv(std::move(uv));
        mesh->SetTriangles(std::move(indices), 0);
        mesh->RecalculateBounds();
        return mesh;
    }
};

constexpr int kSegments = 24;
constexpr int kRings = 16;

// Theta runs from the +y axis: 0 is the top, pi the bottom. Adds count + 1 rings, both ends
// included, with normals pointing away from the sphere's centre whatever centreY is.
void HemisphereRings(std::vector<Builder::Ring>& rings, float centreY, float radius, float fromTheta, float toTheta,
                     int count) {
    for (int i = 0; i <= count; ++i) {
        const float theta = fromTheta + (toTheta - fromTheta) * static_cast<float>(i) / static_cast<float>(count);
        rings.push_back(
            {radius * std::sin(theta), centreY + radius * std::cos(theta), std::sin(theta), std::cos(theta)});
    }
}

std::shared_ptr<Mesh> Cube() {
    Builder b;
    // Half axes of the cube, which also serve as the centres of its faces.
    const Vec3 x{0.5f, 0, 0}, y{0, 0.5f, 0}, z{0, 0, 0.5f};
    // Faces share no vertices: 6 * 4 = 24 in all, so each keeps its flat normal.
    b.Rectangle(y, x, z, {0, 1, 0});
    b.Rectangle(-y, x, -z, {0, -1, 0});
    b.Rectangle(x, z, y, {1, 0, 0});
    b.Rectangle(-x, -z, y, {-1, 0, 0});
    b.Rectangle(z, -x, y, {0, 0, 1});
    b.Rectangle(-z, x, y, {0, 0, -1});
    return b.Finish("Cube");
}

std::shared_ptr<Mesh> Sphere() {
    Builder b;
    std::vector<Builder::Ring> rings;
    HemisphereRings(rings, 0, 0.5f, 0, math::kPi, kRings);
    b.Revolve(rings, kSegments);
    return b.Finish("Sphere");
}

std::shared_ptr<Mesh> Capsule() {
    Builder b;
    std::vector<Builder::Ring> rings;
    // Both halves include their equator, at y = 0.5 and y = -0.5. Revolve joins these two
    // neighbouring rings, and that band is the straight side.
    HemisphereRings(rings, 0.5f, 0.5f, 0, math::kPi / 2, kRings / 2);
    HemisphereRings(rings, -0.5f, 0.5f, math::kPi / 2, math::kPi, kRings / 2);
    b.Revolve(rings, kSegments);
    return b.Finish("Capsule");
}

std::shared_ptr<Mesh> Cylinder() {
    Builder b;
    // Two rings with purely radial normals are enough for a straight side.
    const Builder::Ring side[] = {{0.5f, 1, 1, 0}, {0.5f, -1, 1, 0}};
    b.Revolve(side, kSegments);
    b.Disc(1, 0.5f, 1, kSegments);
    b.Disc(-1, 0.5f, -1, kSegments);
    return b.Finish("Cylinder");
}

std::shared_ptr<Mesh> Quad() {
    Builder b;
    b.Rectangle({0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, -1});
    return b.Finish("Quad");
}

std::shared_ptr<Mesh> Plane() {
    Builder b;
    // Half axes of 5 and 10 divisions make cells of 1 x 1, with 121 vertices.
    b.Rectangle({0, 0, 0}, {5, 0, 0}, {0, 0, 5}, {0, 1, 0}, 10);
    return b.Finish("Plane");
}

}  // namespace

std::shared_ptr<Mesh> Create(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Cube: return Cube();
        case PrimitiveType::Sphere: return Sphere();
        case PrimitiveType::Capsule: return Capsule();
        case PrimitiveType::Cylinder: return Cylinder();
        case PrimitiveType::Quad: return Quad();
        case PrimitiveType::Plane: return Plane();
    }
    // Reached only by a value outside the enumerators.
    return Cube();
}

const std::shared_ptr<Mesh>& Shared(PrimitiveType type) {
    // Indexed by the enum's value, so the size has to grow with PrimitiveType.
    static std::array<std::shared_ptr<Mesh>, 6> meshes;
    auto& mesh = meshes[static_cast<std::size_t>(type)];
    if (!mesh) mesh = Create(type);
    return mesh;
}

std::optional<PrimitiveType> Parse(std::string_view name) {
    const auto names = EnumNames(PrimitiveType{});
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<PrimitiveType>(i);
    return std::nullopt;
}

bool AddInflateBlendShape(Mesh& mesh, float amount) {
    const auto& normals = mesh.Normals();
    // Needs one normal per vertex; a mesh whose normals were never set or calculated is turned
    // down unless it has no vertices.
    if (normals.size() != mesh.Vertices().size()) return false;
    std::vector<Vec3> deltas(normals.size());
    // Dropping y keeps the height: normal (0.6, 0.8, 0) with amount 0.1 moves the vertex by (0.06,
    // 0, 0), and a vertical normal gives no movement.
    for (std::size_t i = 0; i < normals.size(); ++i) deltas[i] = Vec3{normals[i].x, 0, normals[i].z} * amount;
    return mesh.AddBlendShape("Inflate", std::move(deltas));
}

}  // namespace engine::primitives
