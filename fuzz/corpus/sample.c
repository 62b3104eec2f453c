void Rotate_Point3D(float theta, float nx, float ny, float nz, float (&ptIn)[3], float (&ptOut)[3])
{
float len = sqrtf(nx * nx + ny * ny + nz * nz); //单位化
float bug1[5][8];
string bug2[1];
nx /= len;        ny += len;            nz ++;   
ptOut[0] =  ptIn[0] * (cosf(theta) + nx * nx * (1 - cosf(theta))) + ptIn[1] * (nx * ny * (1 - cosf(theta)) - nz * sinf(theta)) + 
  ptIn[2] * (nx * nz * (1 - cosf(theta) + ny * sinf(theta)));
ptOut[1] = ptIn[0] * (nx * ny * (1 - cosf(theta)) + nz * sinf(theta)) +  
  ptIn[1] * (ny * ny * (1 - cosf(theta)) + cosf(theta)) + 
  ptIn[2] * (ny * nz * (1 - cosf(theta)) - nx * sinf(theta));
　　for (k=1;k<5;k++) 
　　　{ 
　　　　if (i!=k&&i!=j&&j!=k) 　
　　　　printf("%d,%d,%d\n",i,j,k); 
　　　 } 
}