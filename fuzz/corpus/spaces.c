void	Blank( int  a ,	float b )
{
		x += 1;　
　　y++ 	;
　float q = 1;　
	// tab comment	
}