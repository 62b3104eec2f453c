void Empty(void)
{
}