/* Comparisons returned and added up as integers. */
int less_than(int a, int b)
{
    return a < b;
}

int count_positive(const int *v, int n)
{
    int count = 0;
    for (int i = 0; i < n; i++)
        count += v[i] > 0;
    return count + !n;
}

int sign_of(int x)
{
    return (x > 0) - (x < 0);
}
