/* A small 2-D vector library whose operations are macros. */
typedef struct { float x, y; } Vec2;

#define VEC2_SET(v, a, b) do { (v).x = (a); (v).y = (b); } while (0)
#define VEC2_ADD(r, a, b) VEC2_SET(r, (a).x + (b).x, (a).y + (b).y)
#define VEC2_SCALE(r, a, s) VEC2_SET(r, (a).x * (s), (a).y * (s))
#define VEC2_DOT(a, b) ((a).x * (b).x + (a).y * (b).y)
#define VEC2_LEN2(a) VEC2_DOT(a, a)
#define VEC2_ZERO {0, 0}
#define ARRAY_COUNT(a) ((int)(sizeof(a) / sizeof((a)[0])))
#define EPSILON 1e-6f
#define LOG_VEC(tag, v) printf(#tag ": %f %f\n", (v).x, (v).y)
#define GETTER(field) float Get_##field(Vec2 v) { return v.field; }

GETTER(x)
GETTER(y)

/* The centre of mass of n points with weights. */
Vec2 Centroid(const Vec2 *points, const float *weights, int n) {
    Vec2 sum = VEC2_ZERO;
    float total = 0;
    for (int i = 0; i < n; i++) {
        Vec2 scaled;
        VEC2_SCALE(scaled, points[i], weights[i]);
        VEC2_ADD(sum, sum, scaled); // accumulate
        total += weights[i];
    }
    if (total < EPSILON) return sum;
    VEC2_SCALE(sum, sum, 1.0f / total);
    return sum;
}

/* How many of the fixed directions point along v. */
int Along(Vec2 v) {
    Vec2 dirs[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    int count = 0;
    for (int i = 0; i < ARRAY_COUNT(dirs); i++) {
        if (VEC2_DOT(dirs[i], v) > 0) count++;
    }
    LOG_VEC(along, v);
    return count + (VEC2_LEN2(v) > 1);
}
