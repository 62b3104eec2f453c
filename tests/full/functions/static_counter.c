/* A running total that survives between calls. */
int running_total(int add)
{
    static int total = 100;
    static int calls;
    calls++;
    total += add;
    return total * 10 + calls % 10;
}
