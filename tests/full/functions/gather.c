/* Nested subscripts: values picked by an index table, and a prefix sum. */
int gather(const int *values, const int *index, int n, int *out)
{
    int total = 0;
    for (int i = 0; i < n; i++) {
        out[i] = values[index[i]];
        total += out[i];
        if (i > 0)
            out[i] += out[i - 1];
    }
    return total + values[index[n - 1]];
}
