void Maths(float x, float y, float z)
{
r = sqrtf(x) + cosf(y) * sinf(z) / 2;
s = mysqrtf(1) + cosf2(1) + _sinf + sinf_(2) + sinf(sinf(x));
}