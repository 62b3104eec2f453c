/* Skips multiples of three; the counter is read after the loop. */
int skip_threes(int n)
{
    int sum = 0;
    int i;
    for (i = 1; i <= n; i++) {
        if (i % 3 == 0)
            continue;
        sum += i;
    }
    return sum * 1000 + i;
}
