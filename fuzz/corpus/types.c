void Types(float a, int b, long c, string d, short e)
{
a = b;
}