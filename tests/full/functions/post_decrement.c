/* Sum of the last n values, counted down by a post-decrement in the condition. */
int sum_last(const int *v, int len, int n)
{
    int s = 0;
    while (n-- > 0)
        s += v[--len];
    return s * 100 + n;
}
