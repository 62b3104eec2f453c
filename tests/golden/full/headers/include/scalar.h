/*
 * Scalar type and tolerance for the geometry code; HALF's literal follows GEOMETRY_DOUBLE.
 */
#ifndef SCALAR_H
#define SCALAR_H
typedef float real;
#define EPSILON 1e-6f
#ifdef GEOMETRY_DOUBLE
#define HALF 0.5
#else
#define HALF 0.5f
#endif
#endif
