/* Transposes a rows x cols matrix stored row after row. */
void transpose(const double *in, double *out, int rows, int cols)
{
    for (int i = 0; i < rows; i++)
        for (int j = 0; j < cols; j++)
            out[j * rows + i] = in[i * cols + j];
}
