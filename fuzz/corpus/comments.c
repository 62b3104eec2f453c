void Notes()
{
x = 1; // one; two
// [0] a*=b; sqrtf(x)
y = 2;  //单位化
z = 3; // last}