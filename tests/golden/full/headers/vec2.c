/*
 * Classifies points against circles, counting each test in points_tested, and averages point sets
 * capped at MAX_POINTS.
 */
#include <math.h>
#include "geometry.h"
#include "config.h"

int points_tested;

/* Where a point lies against a circle. */
int Classify(Circle c, Vec2 p) {
    real dx = p.x - c.centre.x, dy = p.y - c.centre.y;
    real d = sqrtf(dx * dx + dy * dy);
    points_tested++;
    /* A distance within EPSILON of the radius counts as on the circle, e.g. radius 1, distance
       1.0000005. */
    if (fabsf(d - c.radius) < EPSILON) return kOn;
    return d < c.radius ? kInside : kOutside;
}

real Centroid(const Vec2 *points, int n, Vec2 *out) {
    real sx = 0, sy = 0;
    int i;
    if (n > MAX_POINTS) n = MAX_POINTS;
    for (i = 0; i < n; i++) {
        sx += points[i].x;
        sy += points[i].y;
    }
    out->x = sx / n;
    out->y = sy / n;
    return HALF * (sx + sy);
}
