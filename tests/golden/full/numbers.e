.版本 2

' Number theory helpers.
.子程序 Gcd, 整数型
.参数 a, 整数型
.参数 b, 整数型
.局部变量 t, 整数型

.判断循环首 (b ≠ 0)
    t ＝ 求余数 (a, b)
    a ＝ b
    b ＝ t
.判断循环尾 ()
返回 (a)

.子程序 IsPrime, 逻辑型
.参数 n, 整数型
.局部变量 d, 整数型

.如果真 (n ＜ 2)
    返回 (假)
.如果真结束
d ＝ 2
.判断循环首 (d × d ≤ n)
    .如果真 (求余数 (n, d) ＝ 0)
        返回 (假)
    .如果真结束
    d ＝ d ＋ 1
.判断循环尾 ()
返回 (真)

.子程序 Power, 长整数型
.参数 base, 长整数型
.参数 exp, 整数型
.参数 mod, 长整数型
.局部变量 result, 长整数型

result ＝ 1
base ＝ 求余数 (base, mod)
.判断循环首 (exp ＞ 0)
    .如果真 (位与 (exp, 1) ≠ 0)
        result ＝ 求余数 (result × base, mod)
    .如果真结束
    base ＝ 求余数 (base × base, mod)
    exp ＝ 右移 (exp, 1)
.判断循环尾 ()
返回 (result)

.子程序 DigitSum, 整数型
.参数 n, 整数型
.局部变量 s, 整数型

s ＝ 0
.如果真 (n ＜ 0)
    n ＝ －n
.如果真结束
.循环判断首 ()
    s ＝ s ＋ 求余数 (n, 10)
    n ＝ 绝对取整 (n ÷ 10)
.循环判断尾 (n ＞ 0)
返回 (s)
