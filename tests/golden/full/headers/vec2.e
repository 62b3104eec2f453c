.版本 2

.数据类型 Vec2
    .成员 x, 小数型
    .成员 y, 小数型

.数据类型 Circle
    .成员 centre, Vec2
    .成员 radius, 小数型

.常量 EPSILON, 1e-06
.常量 HALF, 0.5
.常量 kOutside, 0
.常量 kOn, 1
.常量 kInside, 2
.常量 MAX_POINTS, 16

.全局变量 points_tested, 整数型

' #include <math.h>
' #include "geometry.h"
' #include "config.h"

' Where a point lies against a circle.
.子程序 Classify, 整数型
.参数 c, Circle
.参数 p, Vec2
.局部变量 dx, 小数型
.局部变量 dy, 小数型
.局部变量 d, 小数型

dx ＝ p.x － c.centre.x
dy ＝ p.y － c.centre.y
d ＝ 求平方根 (dx × dx ＋ dy × dy)
points_tested ＝ points_tested ＋ 1
.如果真 (取绝对值 (d － c.radius) ＜ #EPSILON)
    返回 (#kOn)
.如果真结束
.如果 (d ＜ c.radius)
    返回 (#kInside)
.否则
    返回 (#kOutside)
.如果结束

.子程序 Centroid, 小数型
.参数 points, Vec2, 参考 数组
.参数 n, 整数型
.参数 out, Vec2, 参考
.局部变量 sx, 小数型
.局部变量 sy, 小数型
.局部变量 i, 整数型

sx ＝ 0
sy ＝ 0
.如果真 (n ＞ #MAX_POINTS)
    n ＝ #MAX_POINTS
.如果真结束
.变量循环首 (0, n － 1, 1, i)
    sx ＝ sx ＋ points [i ＋ 1].x
    sy ＝ sy ＋ points [i ＋ 1].y
.变量循环尾 ()
out.x ＝ sx ÷ n
out.y ＝ sy ÷ n
返回 (#HALF × (sx ＋ sy))
