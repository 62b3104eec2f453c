/* Sum of the last n values, counted down by a post-decrement in the condition. */
int sum_last(const int *v, int len, int n)
{
    int s = 0;
    while (n-- > 0)
        s += v[--len];
    return s * 100 + n;
}

/* Counts down by a post-decrement in the condition; continue skips thirds. */
int skip_thirds(int n)
{
    int s = 0;
    while (n-- > 0) {
        if (n % 3 == 0)
            continue;
        s += n;
    }
    return s * 10 + n;
}
