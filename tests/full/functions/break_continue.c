/* Sum of the odd entries up to the first one above the limit. */
int sum_odd_until(const int *v, int n, int limit)
{
    int total = 0;
    for (int i = 0; i < n; ++i) {
        if (v[i] % 2 == 0)
            continue;
        if (v[i] > limit)
            break;
        total += v[i];
    }
    return total;
}
