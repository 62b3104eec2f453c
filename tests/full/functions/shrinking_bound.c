/* Drops negative values by moving the last one in: the bound and the
   counter both change inside the loop. */
int drop_negatives(int *a, int n)
{
    for (int i = 0; i < n; i++) {
        if (a[i] < 0) {
            a[i] = a[n - 1];
            n--;
            i--;
        }
    }
    return n;
}
