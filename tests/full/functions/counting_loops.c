/* Loops whose counter steps down, steps by more than one, or is read after. */
int loop_shapes(int n)
{
    int acc = 0;
    int i;
    for (i = 10; i > 0; i -= 3)
        acc += i;
    for (i = 0; i < n; i += 2)
        acc += i * 2;
    for (i = 0; i < n; i++) {
        if (i * i > n)
            break;
    }
    return acc * 100 + i;
}
