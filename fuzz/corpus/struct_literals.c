/* Fuzz corpus input built on struct typedefs, nested and designated initializers, and compound
   literals inside calls, loops and conditions. */
typedef struct { float x, y; } V;
typedef struct { V lo, hi; int n; } Box;
typedef V P;
V Add(V a, V b) { return (V){ a.x + b.x, a.y + b.y }; }
Box Around(P c, float r, int k)
{
    /* The compound literal for hi gives only x, so hi.y is zero. */
    Box b = { { c.x - r, c.y - r }, .hi = (V){ c.x + r } };
    for (int i = 0; i < k; i++) {
        V z = (V){0};
        z = (V){ .y = i, z.x };
        b.lo = Add(b.lo, k > 1 ? z : c);
        b = (Box){ b.hi, b.lo, b.n + (Add(z, (V){ 1, 2 }).x < 3) };
    }
    while (Add(c, (V){ r, r }).x > 0) c = (union U){ 1 };
    return (Box){ .n = k };
}
