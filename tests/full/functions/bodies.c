// A whole file with its header: structs passed by pointer and by value,
// returned and copied, an array of structs, an enum in a switch, #define
// constants, an array typedef, globals with initial values, a macro of a
// type, and pointer typedefs: one a parameter that walks, one a struct's.
#include "bodies.h"

int steps_taken;
static Body world[MAX_BODIES];
static int body_count = 0;
static real total_mass = 1.5;

static Vec2 vec_add(Vec2 a, Vec2 b) {
  Vec2 r;
  r.x = a.x + b.x;
  r.y = a.y + b.y;
  return r;
}

static Vec2 vec_scale(Vec2 a, real k) {
  Vec2 r;
  r.x = a.x * k;
  r.y = a.y * k;
  return r;
}

static void integrate(Body *b) {
  switch (b->kind) {
    case KIND_STATIC:
      return;
    case KIND_DYNAMIC:
      b->vel.y += GRAVITY * DT;
      break;
    default:
      break;
  }
  b->pos = vec_add(b->pos, vec_scale(b->vel, DT));
}

static void scale_into(const vec2_t a, const vec2_t b, vec2_t out) {
  out[0] = a[0] * b[0];
  out[1] = a[1] * b[1];
}

// Every second value of p[0 .. n), walked; the sum made in SUM_TYPE.
static SUM_TYPE sum_every_second(real_ptr p, int n) {
  SUM_TYPE s = 0;
  while (n > 0) {
    s += (SUM_TYPE)*p;
    p += 2;
    n -= 2;
  }
  return s + sizeof(SUM_TYPE);
}

static void push_body(BodyPtr b, real dx) {
  b->pos.x += dx;
  b->vel.y -= dx / 2;
}

int add_body(int kind, int x, int y) {
  Body b;
  if (body_count >= MAX_BODIES) return -1;
  b.pos.x = x;
  b.pos.y = y;
  b.vel.x = 1;
  b.vel.y = 0;
  b.mass = 2 + kind;
  b.kind = kind % 3;
  world[body_count] = b;
  body_count++;
  total_mass += b.mass;
  return body_count * 100 + (int)total_mass;
}

double step_world(int n) {
  int i, k;
  double sum = 0;
  vec2_t p, q, r;
  for (k = 0; k < n; k++) {
    for (i = 0; i < body_count; i++) {
      Body b = world[i];
      integrate(&b);
      world[i] = b;
    }
    steps_taken++;
  }
  for (i = 0; i < body_count; i++) sum += world[i].pos.x + world[i].pos.y * 2;
  p[0] = sum;
  p[1] = total_mass;
  q[0] = 0.5;
  q[1] = 2;
  scale_into(p, q, r);
  return r[0] + r[1] + steps_taken;
}

// The entry the tests call: the world grows up to MAX_BODIES over the calls.
double simulate(int n) {
  int added = add_body(n, n * 2, 10 - n);
  added += add_body(n + 1, -n, n);
  // A member of a returned struct, read through a local in E.
  double half_y = vec_scale(vec_add(world[0].vel, world[1].pos), 0.5).y;
  real xs[2 * MAX_BODIES];
  int i;
  for (i = 0; i < body_count; i++) {
    xs[2 * i] = world[i].pos.x;
    xs[2 * i + 1] = world[i].vel.y;
  }
  Body last = world[body_count - 1];
  push_body(&last, n * 0.25);
  world[body_count - 1] = last;
  return step_world(n % 4 + 1) + added + half_y + sum_every_second(xs, 2 * body_count - 1);
}

// Structs the caller owns, changed in place: an array of them with its
// length, and one by pointer.
double drift(Body *bodies, int n, Vec2 *shift) {
  int i;
  double moved = 0;
  for (i = 0; i < n; i++) {
    bodies[i].pos = vec_add(bodies[i].pos, *shift);
    if (bodies[i].kind == KIND_STATIC) bodies[i].vel = vec_scale(bodies[i].vel, 0);
    moved += bodies[i].pos.x;
  }
  shift->x = -shift->x;
  shift->y *= 2;
  steps_taken += n;
  return moved;
}

static void shift_by(Vec2 *v, real d) {
  v->x += d;
  v->y -= d;
}

// A member of a struct the caller owns, passed on by its address.
double nudge(Body *b, double d) {
  shift_by(&b->pos, d);
  shift_by(&b->vel, -d);
  return b->pos.x + b->vel.y;
}
