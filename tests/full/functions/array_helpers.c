/* Projection of v onto u, with a helper that takes both arrays. */
static double dot(const double *a, const double *b, int n)
{
    double s = 0;
    for (int i = 0; i < n; i++)
        s += a[i] * b[i];
    return s;
}

void project(const double *v, const double *u, double *out, int n)
{
    double k = dot(v, u, n) / dot(u, u, n);
    for (int i = 0; i < n; i++)
        out[i] = k * u[i];
}
