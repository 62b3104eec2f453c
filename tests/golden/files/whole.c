/* Vector helpers { kept together } */
#include <math.h>
#include "vec.h"

#define DIM 3
static const char *kName = "vec {3}";
float gScale = 2;
void Normalize(float (&v)[3]);

// Scales v by k.  A brace in a comment: {
void Scale(float k, float (&v)[3])
{
float s = k * gScale; // factor
v[0] *= s;
v[1] *= s;
v[2] *= s;
}

struct Pair { float a; float b; };

/* Unit length.
   } */
void Normalize(float (&v)[3])
{
float len = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
if (len == 0) { return; }
v[0] /= len;
v[1] /= len;
v[2] /= len;
}

void Report(float x)
{
printf("{%f}\n", x); // "}" in a string
n ++;
}
