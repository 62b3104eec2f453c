/* A small 2-D shapes library: its types and constants beside the functions. */
#include <math.h>

#define MAX_POINTS 8          // points of a polygon
// Dividing 1.0f by 2 keeps HALF a float.
#define HALF (1.0f / 2)
#define LABEL "shape"

typedef float real;

// KIND_BOX is 4, so KIND_POLY is 5 and KindCode returns 13 for boxes.
enum Kind { KIND_CIRCLE, KIND_BOX = 4, KIND_POLY };

typedef struct {
    real x, y;
} Vec2;

typedef struct Polygon {
    Vec2 points[MAX_POINTS];
    int count;
    enum Kind kind;
} Polygon;

struct Circle {
    Vec2 center;
    double radius;
};

// Lets the bits of f be read through bits.
typedef union {
    float f;
    unsigned int bits;
} FloatBits;

#define SQUARE(x) ((x) * (x))

static int made;
static const Vec2 kOrigin = {0, 0};
float unit[2] = {1, 0};
double Area2(const Polygon *p);

real Area(Polygon *p)
{
    real sum = 0;
    for (int i = 0; i < p->count; i++) {
        // Shoelace formula; j wraps to 0 so the last point pairs with the first, and
        // counter-clockwise points give a positive area.
        int j = (i + 1) % p->count;
        sum += p->points[i].x * p->points[j].y - p->points[j].x * p->points[i].y;
    }
    return sum * HALF;
}

double CircleArea(struct Circle c)
{
    // Counts every call, including those with a non-positive radius.
    made++;
    if (c.radius <= 0)
        return 0;
    return M_PI * c.radius * c.radius;
}

int KindCode(enum Kind kind)
{
    switch (kind) {
    case KIND_CIRCLE: return 1;
    case KIND_BOX: return KIND_POLY + MAX_POINTS;
    default: return 0;
    }
}
