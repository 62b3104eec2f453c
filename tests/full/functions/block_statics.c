/* Two static counters of one name in two blocks: C keeps them apart. */
int two_counters(int step)
{
    if (step > 0) {
        static int count = 0;
        count += step;
        return count;
    }
    static int count = 100;
    count += step;
    return count * 10;
}
