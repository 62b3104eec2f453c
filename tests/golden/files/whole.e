' /* Vector helpers { kept together } */
' #include <math.h>
' #include "vec.h"
'
' #define DIM 3
' static const char *kName = "vec {3}";
' float gScale = 2;
' void Normalize(float (&v)[3]);
'
' // Scales v by k.  A brace in a comment: {

.子程序 Scale
.参数 k, 小数型
.参数 v, 小数型, 参考 数组
.局部变量 s ,小数型
s = k × gScale
' factor
v[1] = v[1] × s
v[2] = v[2] × s
v[3] = v[3] × s

' struct Pair { float a; float b; };
'
' /* Unit length.
'    } */

.子程序 Normalize
.参数 v, 小数型, 参考 数组
.局部变量 len ,小数型
len = 求平方根(v[1] × v[1] + v[2] × v[2] + v[3] × v[3])
if (len == 0) { return
}v[1] = }v[1] ÷ len
v[2] = v[2] ÷ len
v[3] = v[3] ÷ len

.子程序 Report
.参数 x, 小数型
printf("{%f}\n", x)
' "}" in a string
n = n +1
