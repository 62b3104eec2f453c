/* The types and constants of a small 2-D world, as a header of its own. */
#ifndef BODIES_H
#define BODIES_H

typedef double real;
typedef real vec2_t[2];
typedef real *real_ptr;
/* The type the sums are made in, chosen where the library is built. */
#define SUM_TYPE float

typedef struct {
  real x, y;
} Vec2;

typedef struct {
  Vec2 pos;
  Vec2 vel;
  real mass;
  int kind;
} Body;
typedef Body *BodyPtr;

enum Kind { KIND_STATIC, KIND_DYNAMIC, KIND_KINEMATIC };

#define MAX_BODIES 4
#define GRAVITY (-9.5)
#define DT (1.0 / 8)

/* Not used by bodies.c. */
typedef struct {
  Body a, b;
} Contact;
#define UNUSED_LIMIT 99

extern int steps_taken;

#endif
