/* Collatz steps, with a continue inside a do-while. */
int collatz_steps(int n)
{
    int steps = 0;
    do {
        steps++;
        if (n % 2 == 0) {
            n /= 2;
            continue;
        }
        n = 3 * n + 1;
    } while (n != 1 && steps < 1000);
    return steps;
}
