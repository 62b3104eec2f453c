/* Reverses in place, two indices moving towards each other. */
void reverse(int *a, int n)
{
    int i, j;
    for (i = 0, j = n - 1; i < j; i++, j--) {
        int t = a[i];
        a[i] = a[j];
        a[j] = t;
    }
}
