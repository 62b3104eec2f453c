/* Length up to the first zero: the bound is checked before the element. */
int length_to_zero(const int *a, int n)
{
    int i = 0;
    while (i < n && a[i] != 0)
        i++;
    return i;
}

/* Index of the first value above the limit or not a number, else -1. */
int first_above(const double *v, int n, double limit)
{
    for (int i = 0; i < n; i++)
        if (v[i] > limit || v[i] != v[i])
            return i;
    return -1;
}
