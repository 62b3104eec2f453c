/* Drops the negative values in place and gives the new length. */
int remove_negatives(int *a, int n)
{
    int k = 0;
    for (int i = 0; i < n; i++)
        if (a[i] >= 0)
            a[k++] = a[i];
    return k;
}
