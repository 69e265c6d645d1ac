/*
 * Works out distances between points, segments and triangles, and turns gaps into early bounds on
 * when a moving capsule can first touch something. SegmentTriangleDistance takes the least of
 * several end and edge distances, while the plane functions measure a gap along a normal and hand
 * it to ReachTime. The functions share no state. Where a bound can't be trusted, as with a flat
 * triangle or a capsule across the plane, the answer is 0, so the shape stays in the query.
 */
#include "engine/physics/ContactBounds.h"

#include <algorithm>
#include <limits>

namespace engine::physics {

// Barycentric regions of the triangle.
Vec3 NearestOnTriangle(Vec3 p, Vec3 a, Vec3 b, Vec3 c) {
    const Vec3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return a;
    const Vec3 bp = p - b;
    const float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return b;
    const float vc = d1 * d4 - d3 * d2;
    // The nearest point is on edge ab. d1 - d3 is the squared length of ab, so d1 = 1 and d3 = -3
    // put the point a quarter of the way from a to b.
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    const Vec3 cp = p - c;
    const float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const float denominator = 1.f / (va + vb + vc);
    return a + ab * (vb * denominator) + ac * (vc * denominator);
}

namespace {

// The shortest distance between segment pq and segment ab.
float SegmentDistance(Vec3 p, Vec3 q, Vec3 a, Vec3 b) {
    const Vec3 d1 = q - p, d2 = b - a, r = p - a;
    const float aa = glm::dot(d1, d1), ee = glm::dot(d2, d2), f = glm::dot(d2, r);
    float s = 0, t = 0;
    if (aa <= 1e-12f && ee <= 1e-12f) return glm::length(r);
    if (aa <= 1e-12f) {
        t = std::clamp(f / ee, 0.f, 1.f);
    } else {
        const float c = glm::dot(d1, r);
        if (ee <= 1e-12f) {
            s = std::clamp(-c / aa, 0.f, 1.f);
        } else {
            const float bb = glm::dot(d1, d2), denominator = aa * ee - bb * bb;
            // Parallel segments have no single nearest pair, so s starts at 0 and the steps below
            // settle t.
            s = denominator > 0 ? std::clamp((bb * f - c * ee) / denominator, 0.f, 1.f) : 0.f;
            t = (bb * s + f) / ee;
            // t was worked out for an unbounded line through ab. Once it is clamped to an end, s
            // no longer matches it and has to be found again for that end.
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / aa, 0.f, 1.f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((bb - c) / aa, 0.f, 1.f);
            }
        }
    }
    return glm::length((p + d1 * s) - (a + d2 * t));
}

}  // namespace

// Zero where the segment goes through the triangle, else from an end of the segment to the
// triangle or from the segment to an edge.
float SegmentTriangleDistance(Vec3 p, Vec3 q, Vec3 a, Vec3 b, Vec3 c) {
    const Vec3 normal = glm::cross(b - a, c - a);
    const float sp = glm::dot(p - a, normal), sq = glm::dot(q - a, normal);
    if ((sp <= 0 && sq >= 0) || (sp >= 0 && sq <= 0)) {
        // Equal values here mean both are zero: the segment lies in the plane and the division
        // would be by zero. The edge and end distances below handle that case.
        if (sp != sq) {
            const Vec3 x = p + (q - p) * (sp / (sp - sq));
            const Vec3 u = glm::cross(b - a, x - a), v = glm::cross(c - b, x - b), w = glm::cross(a - c, x - c);
            if (glm::dot(u, normal) >= 0 && glm::dot(v, normal) >= 0 && glm::dot(w, normal) >= 0) return 0;
        }
    }
    const auto toTriangle = [&](Vec3 x) { return glm::length(NearestOnTriangle(x, a, b, c) - x); };
    return std::min({toTriangle(p), toTriangle(q), SegmentDistance(p, q, a, b), SegmentDistance(p, q, b, c),
                     SegmentDistance(p, q, c, a)});
}

// The slack comes off first, then a ten-thousandth of the time, so rounding can't make the bound
// late. A gap of 0.502 at speed 2 leaves 0.5, giving 0.25 and then 0.249975. Results above 1 lie
// past the end of the motion.
float ReachTime(float gap, float speed) {
    gap -= kBoundSlack;
    if (gap <= 0) return 0;
    if (speed <= 0) return std::numeric_limits<float>::infinity();
    return gap / speed * (1 - 1e-4f);
}

float PlaneReachTime(Vec3 p, Vec3 q, Vec3 motion, Vec3 a, Vec3 normal, float reach) {
    const float sp = glm::dot(p - a, normal), sq = glm::dot(q - a, normal);
    if (sp < 0 || sq < 0) return 0;
    // The end nearer the plane decides. Motion against the normal closes the gap, hence the minus
    // sign.
    return ReachTime(std::min(sp, sq) - reach, -glm::dot(motion, normal));
}

float TrianglePlaneReachTime(Vec3 p, Vec3 q, Vec3 motion, Vec3 a, Vec3 b, Vec3 c, float reach) {
    Vec3 normal = glm::cross(b - a, c - a);
    const float area = glm::length(normal);
    if (area <= 1e-12f) return 0;
    normal /= area;
    // Only p picks the side. If q is on the other side, PlaneReachTime finds it behind the plane
    // and returns 0.
    if (glm::dot(p - a, normal) < 0) normal = -normal;
    return PlaneReachTime(p, q, motion, a, normal, reach);
}

}  // namespace engine::physics
