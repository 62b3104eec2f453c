/* Mean and spread of a sample, the spread written through a pointer. */
double mean_and_range(const double *v, int n, double *range)
{
    double sum = 0.0;
    double lo = v[0], hi = v[0];
    int i;
    for (i = 0; i < n; i++) {
        sum += v[i];
        if (v[i] < lo)
            lo = v[i];
        else if (v[i] > hi)
            hi = v[i];
    }
    *range = hi - lo;
    return sum / n;
}
