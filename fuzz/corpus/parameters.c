static void Params(float a[3], int (&b)[4], long &c, double d, unsigned int e, short  f,string g[])
{
b[0] = a[2];
}