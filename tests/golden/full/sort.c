// In-place insertion sort of the first n elements.
void InsertionSort(int a[], int n)
{
    int i, j, key;
    for (i = 1; i < n; i++) {
        key = a[i];
        j = i - 1;
        // Shifts larger elements right one slot until key's place is found; the strict > keeps
        // equal keys in their order.
        while (j >= 0 && a[j] > key) {
            a[j + 1] = a[j];
            j = j - 1;
        }
        a[j + 1] = key;
    }
}

void BubbleSort(double *v, int n)
{
    bool swapped = true;
    // Stops early once a pass makes no swap; each pass settles the largest remaining value at the
    // end.
    for (int pass = 0; pass < n - 1 && swapped; pass++) {
        swapped = false;
        for (int k = 0; k < n - 1 - pass; k++) {
            if (v[k] > v[k + 1]) {
                double t = v[k];
                v[k] = v[k + 1];
                v[k + 1] = t;
                swapped = true;
            }
        }
    }
}

int Median3(int x, int y, int z)
{
    return x > y ? (y > z ? y : (x > z ? z : x)) : (x > z ? x : (y > z ? z : y));
}
