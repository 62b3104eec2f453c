/* Stores a value in a ring and averages it with its two neighbours. */
double ring_smooth(double *ring, int size, int start, double value)
{
    int prev = (start + size - 1) % size;
    int next = (start + 1) % size;
    ring[start] = value;
    return (ring[prev] + ring[start] + ring[next]) / 3.0;
}
