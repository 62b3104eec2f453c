/* Locals of one name in different blocks, once with another type. */
double shadowing(int n)
{
    double total = 0;
    for (int i = 0; i < n; i++) {
        double x = i * 0.5;
        total += x;
    }
    for (int i = 0; i < n; i++) {
        int x = i * 3 / 2;
        total += x;
    }
    {
        int sum = 0;
        for (int i = n; i > 0; i--) {
            int k = i % 4;
            sum += k;
        }
        total += sum;
    }
    return total;
}
