void Decl()
{
float x;
float y = 1;
float  z=2;
float m[4][4];
float w =x * 2;
floaty = 3;
float len = sqrtf(x); //长度
}