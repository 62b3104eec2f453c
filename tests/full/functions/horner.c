/* Polynomial value by Horner's rule, highest coefficient last. */
float horner(const float *c, int n, float x)
{
    float r = 0.0f;
    for (int i = n - 1; i >= 0; i--)
        r = r * x + c[i];
    return r;
}
