/* The C library functions that the full translation writes with core
   commands or helper subroutines, one per case of "which". */
double math1(int which, double x)
{
    /* A "which" outside 0 to 12 matches no case and the function returns 0. */
    switch (which) {
    case 0: return floor(x);
    case 1: return ceil(x);
    case 2: return round(x);
    case 3: return trunc(x);
    case 4: return log10(x);
    case 5: return log2(x);
    case 6: return exp2(x);
    case 7: return sinh(x);
    case 8: return cosh(x);
    case 9: return tanh(x);
    case 10: return asin(x);
    case 11: return acos(x);
    case 12: return fabs(x);
    }
    return 0;
}

double math2(int which, double x, double y)
{
    switch (which) {
    case 0: return fmin(x, y);
    case 1: return fmax(x, y);
    /* x is passed as atan2's first argument, the one that stands for the vertical side. */
    case 2: return atan2(x, y);
    case 3: return hypot(x, y);
    /* The result has the magnitude of x and the sign of y. */
    case 4: return copysign(x, y);
    }
    return 0;
}

float math1f(int which, float x)
{
    switch (which) {
    case 0: return floorf(x);
    case 1: return ceilf(x);
    case 2: return roundf(x);
    case 3: return truncf(x);
    case 4: return log10f(x);
    case 5: return log2f(x);
    case 6: return exp2f(x);
    case 7: return sinhf(x);
    case 8: return coshf(x);
    case 9: return tanhf(x);
    case 10: return asinf(x);
    case 11: return acosf(x);
    case 12: return fabsf(x);
    }
    return 0;
}

float math2f(int which, float x, float y)
{
    switch (which) {
    case 0: return fminf(x, y);
    case 1: return fmaxf(x, y);
    case 2: return atan2f(x, y);
    case 3: return hypotf(x, y);
    case 4: return copysignf(x, y);
    }
    return 0;
}

int integer_abs(int which, int n)
{
    /* Any nonzero "which" goes to labs. */
    if (which == 0)
        return abs(n);
    /* labs works on a long, and its result is converted back to int on return. */
    return labs(n);
}

/* 1 for NaN, 2 for an infinity, 4 more for minus infinity. */
int classify(double x, float f)
{
    int k = 0;
    /* The bits add up: for example, x as minus infinity gives 2 + 4 = 6, and a NaN f adds 8 more. */
    if (isnan(x))
        k += 1;
    if (isinf(x)) {
        k += 2;
        if (x < 0)
            k += 4;
    }
    if (isnan(f) || isinf(f))
        k += 8;
    /* This holds only for finite x: a NaN makes x * 2 a NaN, and an infinity keeps x - 1 infinite.
       A finite x whose double overflows to infinity still passes, because isnan is false for an
       infinity. */
    if (!isnan(x * 2) && !isinf(x - 1))
        k += 16;
    return k;
}
