.版本 2

' In-place insertion sort of the first n elements.
.子程序 InsertionSort
.参数 a, 整数型, 参考 数组
.参数 n, 整数型
.局部变量 i, 整数型
.局部变量 j, 整数型
.局部变量 key, 整数型

.变量循环首 (1, n － 1, 1, i)
    key ＝ a [i ＋ 1]
    j ＝ i － 1
    .判断循环首 (j ≥ 0)
        .如果真 (取反 (a [j ＋ 1] ＞ key))
            跳出循环 ()
        .如果真结束
        a [j ＋ 2] ＝ a [j ＋ 1]
        j ＝ j － 1
    .判断循环尾 ()
    a [j ＋ 2] ＝ key
.变量循环尾 ()

.子程序 BubbleSort
.参数 v, 双精度小数型, 参考 数组
.参数 n, 整数型
.局部变量 swapped, 逻辑型
.局部变量 pass, 整数型
.局部变量 k, 整数型
.局部变量 t, 双精度小数型

swapped ＝ 真
pass ＝ 0
.判断循环首 (pass ＜ n － 1 且 swapped)
    swapped ＝ 假
    .变量循环首 (0, n － 1 － pass － 1, 1, k)
        .如果真 (v [k ＋ 1] ＞ v [k ＋ 2])
            t ＝ v [k ＋ 1]
            v [k ＋ 1] ＝ v [k ＋ 2]
            v [k ＋ 2] ＝ t
            swapped ＝ 真
        .如果真结束
    .变量循环尾 ()
    pass ＝ pass ＋ 1
.判断循环尾 ()

.子程序 Median3, 整数型
.参数 x, 整数型
.参数 y, 整数型
.参数 z, 整数型

.如果 (x ＞ y)
    .如果 (y ＞ z)
        返回 (y)
    .否则
        .如果 (x ＞ z)
            返回 (z)
        .否则
            返回 (x)
        .如果结束
    .如果结束
.否则
    .如果 (x ＞ z)
        返回 (x)
    .否则
        .如果 (y ＞ z)
            返回 (z)
        .否则
            返回 (y)
        .如果结束
    .如果结束
.如果结束
