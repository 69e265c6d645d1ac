/*
 * Turns control points into an evenly sampled centre line, then sweeps a slab cross-section along
 * it. Build lays straights and corners in turn, each starting from where the samples so far end,
 * so segments must be appended in order. CreateMesh reads those samples and refills the normals
 * that Build cleared, so it has to run after each Build before directions are queried.
 */
#include "track/RoadPiece.h"

namespace track {

using namespace engine::math;

namespace {
// Copies the segment's samples onto the end of the line before ownership of the path moves into
// paths.
template <class P>
void AppendSegment(CentreLine& line, std::span<const Vec3> control) {
    auto path = std::make_unique<P>();
    path->Create(control, CentreLine::SPACING, CentreLine::RESOLUTION);
    line.evenlySpacedPoints.insert(line.evenlySpacedPoints.end(), path->EvenlyPoints().begin(),
                                   path->EvenlyPoints().end());
    line.tangents.insert(line.tangents.end(), path->Tangents().begin(), path->Tangents().end());
    line.paths.push_back(std::move(path));
}

// Heading of the last two samples of the whole line, which may straddle two segments; with fewer
// than two, the caller's direction stands.
Vec3 LastDirection(const std::vector<Vec3>& points, Vec3 current) {
    if (points.size() < 2) return current;
    return Normalize(points[points.size() - 1] - points[points.size() - 2]);
}
}  // namespace

bool CentreLine::Usable(std::span<const Vec3> points) {
    return points.size() >= 2 && points.size() <= MAX_CONTROL_POINTS &&
           std::all_of(points.begin(), points.end(), IsSaneCoordinate);
}

bool CentreLine::Build(std::span<const Vec3> P, float c) {
    const std::size_t n = P.size();
    // Too few points returns before the clearing below, so an earlier line survives.
    if (n < 2) return true;
    paths.clear();
    evenlySpacedPoints.clear();
    tangents.clear();
    normals.clear();
    length = 0;
    float polyline = 0;
    for (std::size_t i = 0; i + 1 < n; ++i) polyline += Distance(P[i], P[i + 1]);
    // The negated comparison also rejects a NaN length. Clearing has already happened, so a
    // refusal leaves no stale samples.
    if (!Usable(P) || !(polyline <= MAX_LENGTH)) return false;
    Vec3 currentDirection(0);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const bool startPoint = i == 0;
        const bool endPoint = i == n - 2;
        // With c = 0.2 and points (0,0,0), (0,0,10), (10,0,10), the first straight stops at z = 8
        // and the corner bends around (0,0,10) to end at (2,0,10).
        const Vec3 rightPoint = P[i] + (P[i + 1] - P[i]) * c;
        if (!startPoint) {
            // Starts one spacing past the last sample, so the join keeps the 0.5 step. This needs
            // the previous segment to have added at least one sample.
            const Vec3 leftPoint = evenlySpacedPoints.back() + currentDirection * 0.5f;
            const Vec3 corner[] = {leftPoint, P[i], rightPoint};
            AppendSegment<CurvePath>(*this, corner);
            currentDirection = LastDirection(evenlySpacedPoints, currentDirection);
        }
        const Vec3 a = startPoint ? P[i] : evenlySpacedPoints.back() + currentDirection * 0.5f;
        const Vec3 b = endPoint ? P[i + 1] : P[i + 1] + (P[i] - P[i + 1]) * c;
        const Vec3 straight[] = {a, b};
        AppendSegment<LinearPath>(*this, straight);
        currentDirection = LastDirection(evenlySpacedPoints, currentDirection);
    }
    // Counts samples, not gaps: 21 samples give 10.5.
    length = static_cast<float>(evenlySpacedPoints.size()) * SPACING;
    return true;
}

std::shared_ptr<engine::Mesh> CentreLine::CreateMesh(float w, float h) {
    const auto& p = evenlySpacedPoints;
    const std::size_t N = p.size();
    // Eight vertices per sample, four for the top and bottom edges and four copies for the walls,
    // which need their own normals; the last four are the start cap.
    const std::size_t V = 8 * N + 4;
    std::vector<Vec3> vertices(V), vertexNormals(V);
    std::vector<engine::Vec2> uv(V, engine::Vec2(0));
    std::vector<std::uint32_t> surface(6 * N, 0), walls(N > 0 ? 12 * N - 6 : 0, 0);
    normals.clear();
    auto idx = [V](std::size_t i) { return static_cast<std::uint32_t>(i % V); };

    for (std::size_t i = 0; i < N; ++i) {
        Vec3 forward(0);
        // Summing the steps on both sides averages the heading at a bend; the end samples use
        // their single step.
        if (i + 1 < N) forward += p[i + 1] - p[i];
        if (i > 0) forward += p[i] - p[i - 1];
        forward = Normalize(forward);
        const Vec3 side = Normalize(Cross(forward, kUp));
        const Vec3 down = Normalize(Cross(forward, side));
        normals.push_back(-down);

        const std::size_t b = 8 * i;
        vertices[b] = p[i] + w * side;
        vertices[b + 1] = p[i] - w * side;
        vertices[b + 2] = vertices[b] + h * down;
        vertices[b + 3] = vertices[b + 1] + h * down;
        for (std::size_t k = 0; k < 4; ++k) vertices[b + 4 + k] = vertices[b + k];
        const float v = static_cast<float>(i) / static_cast<float>(N);
        uv[b] = {0, v};
        uv[b + 1] = {1, v};
        vertexNormals[b] = vertexNormals[b + 1] = -down;
        vertexNormals[b + 2] = vertexNormals[b + 3] = down;
        vertexNormals[b + 4] = vertexNormals[b + 6] = side;
        vertexNormals[b + 5] = vertexNormals[b + 7] = -side;

        // The last sample has no successor, so its six surface slots are left for the cap and the
        // last six wall indices stay zero, a collapsed pair of triangles.
        if (i + 1 < N) {
            const std::uint32_t s[] = {idx(b), idx(b + 8), idx(b + 1), idx(b + 1), idx(b + 8), idx(b + 9)};
            std::copy(std::begin(s), std::end(s), surface.begin() + static_cast<std::ptrdiff_t>(6 * i));
            const std::uint32_t wl[] = {idx(b + 4), idx(b + 6),  idx(b + 14), idx(b + 12), idx(b + 4),  idx(b + 14),
                                        idx(b + 5), idx(b + 15), idx(b + 7),  idx(b + 13), idx(b + 15), idx(b + 5)};
            std::copy(std::begin(wl), std::end(wl), walls.begin() + static_cast<std::ptrdiff_t>(12 * i));
        }
    }

    // Start cap.
    const std::size_t cap = 8 * N;
    for (std::size_t k = 0; k < 4; ++k) vertices[cap + k] = vertices[k];
    const Vec3 capNormal = N > 1 ? Normalize(vertices[8] - vertices[0]) : Vec3(0);
    for (std::size_t k = 0; k < 4; ++k) vertexNormals[cap + k] = capNormal;
    if (N > 0) {
        const auto c = static_cast<std::uint32_t>(cap);
        const std::uint32_t s[] = {c, c + 1, c + 2, c + 1, c + 3, c + 2};
        std::copy(std::begin(s), std::end(s), surface.end() - 6);
    }

    auto mesh = std::make_shared<engine::Mesh>("Road");
    mesh->SetVertices(std::move(vertices));
    mesh->SetUv(std::move(uv));
    mesh->SetNormals(std::move(vertexNormals));
    mesh->SetTriangles(std::move(surface), 0);
    mesh->SetTriangles(std::move(walls), 1);
    // Six zero indices collapse onto vertex 0, so this list covers no area.
    mesh->SetTriangles(std::vector<std::uint32_t>(6, 0), 2);
    mesh->RecalculateBounds();
    return mesh;
}

}  // namespace track
