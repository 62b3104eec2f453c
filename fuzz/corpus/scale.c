void Scale(float k, float (&v)[3])
{
float s = k * 2; // factor
v[0] *= s;
v[1] /= k;
n ++;
}