/* Product of two 3x3 matrices, and the trace of the result. */
double mat3_mul(const double a[3][3], const double b[3][3], double out[3][3])
{
    int i, j, k;
    double trace = 0;
    for (i = 0; i < 3; i++) {
        for (j = 0; j < 3; j++) {
            double s = 0;
            for (k = 0; k < 3; k++)
                s += a[i][k] * b[k][j];
            out[i][j] = s;
        }
        trace += out[i][i];
    }
    return trace;
}
