/* Assignments inside expressions: chains, a subscript that assigns, and a
   compound assignment whose value is used. */
int chained(int *out, int n)
{
    int t1, t2, t3, t5 = 1;
    t3 = (t2 = (t1 = n) - 1);
    out[t5 = t3 & 3] = t1 + t2;
    out[(t5 += 2) - 1] = n * 10;
    t2 = (t1 += n) << 1;
    return t1 * 1000 + t2 * 100 + t3 * 10 + t5;
}

/* do-while loops whose condition changes the counter, with continue going
   to the test; the counter's value after the loop shows a test too many or
   too few. */
int count_down(int k)
{
    int s = 0;
    do {
        s += k;
    } while (--k > 0);
    return s * 100 + k;
}

int count_up(int k, int limit)
{
    int s = 0;
    do {
        if (k % 3 == 0)
            continue;
        s += k;
    } while (k++ < limit);
    return s * 1000 + k;
}

/* A condition that assigns, in a while, an if and an else-if; a post
   decrement in the else-if's condition happens whichever branch runs. */
int bits_and_tests(int v, int n)
{
    int shifts = 0, r, m = n;
    while ((v >>= 1) != 0)
        shifts++;
    if ((r = m % 7) > 3)
        shifts += r;
    else if (m-- > 2)
        shifts -= 100;
    return shifts * 1000 + r * 10 + m;
}

/* A for loop whose condition decrements, with continue. */
int stage_sum(int stages, int step)
{
    int i, s = 0;
    for (i = 1; --stages > 0; i++) {
        if (i == step)
            continue;
        s += i * stages;
    }
    return s * 100 + stages * 10 + i;
}

/* The right side of && is not evaluated when the left is false: a[i] out of
   range, or an assignment that must not happen. */
int guarded(const int *a, int n, int i)
{
    int hits = 0, last = -1;
    if (!(i < n && a[i] > 0))
        hits += 1;
    if (i < n && (last = a[i]) != 0)
        hits += 10;
    if (i >= n || (last = -a[i]) < 0)
        hits += 100;
    if (i++ < n && hits > 100)
        hits += 1000;
    return (hits * 100 + last) * 10 + i;
}
