.版本 2

.数据类型 Vec2
    .成员 x, 小数型
    .成员 y, 小数型

.数据类型 Polygon
    .成员 points, Vec2, , "8"
    .成员 count, 整数型
    .成员 kind, 整数型

.数据类型 Circle
    .成员 center, Vec2
    .成员 radius, 双精度小数型

.常量 MAX_POINTS, 8, , points of a polygon
.常量 HALF, 0.5
.常量 LABEL, “shape”
.常量 KIND_CIRCLE, 0
.常量 KIND_BOX, 4
.常量 KIND_POLY, 5

.全局变量 made, 整数型
.全局变量 unit, 小数型, , "2"

' A small 2-D shapes library: its types and constants beside the functions.
' #include <math.h>
' typedef float real;
' C: typedef union {
' C: float f;
' C: unsigned int bits;
' C: } FloatBits;
' #define SQUARE(x) ((x) * (x))
' C: static const Vec2 kOrigin = {0, 0};
' double Area2(const Polygon *p);

.子程序 Area, 小数型
.参数 p, Polygon, 参考
.局部变量 sum, 小数型
.局部变量 i, 整数型
.局部变量 j, 整数型

sum ＝ 0
i ＝ 0
.判断循环首 (i ＜ p.count)
    j ＝ 求余数 (i ＋ 1, p.count)
    sum ＝ sum ＋ (p.points [i ＋ 1].x × p.points [j ＋ 1].y － p.points [j ＋ 1].x × p.points [i ＋ 1].y)
    i ＝ i ＋ 1
.判断循环尾 ()
返回 (sum × #HALF)

.子程序 CircleArea, 双精度小数型
.参数 c, Circle

made ＝ made ＋ 1
.如果真 (c.radius ≤ 0)
    返回 (0)
.如果真结束
返回 (#pi × c.radius × c.radius)

.子程序 KindCode, 整数型
.参数 kind, 整数型

.判断开始 (kind ＝ #KIND_CIRCLE)
    返回 (1)
.判断 (kind ＝ #KIND_BOX)
    返回 (#KIND_POLY ＋ #MAX_POINTS)
.默认
    返回 (0)
.判断结束

.子程序 初始化全局变量

' 程序启动时调用一次，给全局变量赋初值
unit [1] ＝ 1
