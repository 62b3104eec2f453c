/* Shapes of the 2-D vector library. */
#ifndef GEOMETRY_H
#define GEOMETRY_H

#ifdef __cplusplus
extern "C" {
#endif

#include "scalar.h"

typedef struct {
    real x, y;
} Vec2;

typedef struct {
    Vec2 centre;
    real radius;
} Circle;

/* Not used by vec2.c: not written. */
typedef struct {
    Vec2 corners[4];
} Quad;

enum Side { kOutside, kOn, kInside };

#define MAX_POINTS 16
#define UNUSED_LIMIT 99

extern int points_tested;

Vec2 Vec2Add(Vec2 a, Vec2 b);

#ifdef __cplusplus
}
#endif

#endif
